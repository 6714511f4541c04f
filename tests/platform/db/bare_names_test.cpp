// Which schema tables the rewrite names by their bare names, and which it leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "platform/db/Rewrite.h"

namespace {

std::string squeeze(std::string s) {
  std::string out;
  bool space = false;
  for (char c : s) {
    if (c == ' ' || c == '\n') {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

struct Case {
  const char* oracle;
  const char* sqlite;
};

class DbBareNames : public ::testing::TestWithParam<Case> {};

TEST_P(DbBareNames, RewriteNamesTablesWithoutAlias) {
  EXPECT_EQ(squeeze(db::sql::rewriteUncached(GetParam().oracle).text), GetParam().sqlite);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DbBareNames,
    ::testing::Values(
        // an explicit alias is kept; a table function and a subquery are no tables to name
        Case{"SELECT N.X FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.LOG", "SELECT N.X FROM \"KORVA_MAT.NOTA_ENTRADA\" N, \"KORVA_MAT.LOG\" LOG"},
        Case{"SELECT P.A FROM TABLE(KORVA.PARCELAS(1)) P", "SELECT P.A FROM \"KORVA.PARCELAS\"(1) P"},
        Case{"SELECT Q.A FROM (SELECT A FROM KORVA.T) Q WHERE Q.A = 1",
             "SELECT Q.A FROM (SELECT A FROM \"KORVA.T\" T) Q WHERE Q.A = 1"},
        // JOIN and a table of a linked database
        Case{"SELECT T.A FROM KORVA.T LEFT OUTER JOIN KORVA.U ON U.A = T.A",
             "SELECT T.A FROM \"KORVA.T\" T LEFT OUTER JOIN \"KORVA.U\" U ON U.A = T.A"},
        Case{"SELECT EMPRESA.A FROM korva_fis.empresa@master", "SELECT EMPRESA.A FROM MASTER.\"KORVA_FIS.EMPRESA\" EMPRESA"},
        // the full name as qualifier becomes the bare one
        Case{"UPDATE KORVA.T SET KORVA.T.A = 1 WHERE KORVA.T.B = 2", "UPDATE \"KORVA.T\" AS T SET A = 1 WHERE T.B = 2"},
        // two schemas' tables of one name keep their full names
        Case{"SELECT KORVA_MAT.T.A FROM KORVA_MAT.T, KORVA_FIN.T WHERE KORVA_FIN.T.B = 1",
             "SELECT \"KORVA_MAT.T\".A FROM \"KORVA_MAT.T\", \"KORVA_FIN.T\" WHERE \"KORVA_FIN.T\".B = 1"},
        // the target of INSERT is left as it is
        Case{"INSERT INTO KORVA.T (A) SELECT A FROM KORVA.U", "INSERT INTO \"KORVA.T\" (A) SELECT A FROM \"KORVA.U\" U"}));

}  // namespace
