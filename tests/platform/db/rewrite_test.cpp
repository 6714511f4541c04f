// The rewrite as text: what SQLite receives for a few of the module's statements.
#include <gtest/gtest.h>

#include "platform/db/Rewrite.h"

namespace {

// Compares the SQLite text produced by the rewrite with the text expected for each Oracle
// statement, then checks that the cached entry point reuses its result. Both sides need the same
// spacing, so squeeze turns each run of blanks, tabs and newlines into one space and drops those
// at the ends. It does so inside literals and comments too, and only on the produced text, so
// expected texts must be written with single spaces.
std::string squeeze(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '\n' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

struct Case {
  const char* oracle;
  const char* sqlite;
};

// Names a failing row by its Oracle statement in GoogleTest's output.
void PrintTo(const Case& c, std::ostream* os) { *os << c.oracle; }

class DbRewrite : public ::testing::TestWithParam<Case> {};

TEST_P(DbRewrite, GivesSqliteText) {
  EXPECT_EQ(squeeze(db::sql::rewriteUncached(GetParam().oracle).text), GetParam().sqlite);
}

// Binds are numbered by first appearance, ignoring case: :A, :b, :a become ?1, ?2, ?1. Division
// gets * 1.0 because SQLite cuts 7 / 2 between integers to 3. Oracle applies ROWNUM before ORDER
// BY, so the limit sits in an inner query and the sort outside.
INSTANTIATE_TEST_SUITE_P(
    Table, DbRewrite,
    ::testing::Values(
        Case{"SELECT /*PRG #1753*/ N.NUMERO FROM korva_mat.nota_entrada N /* Clausula WHERE */ WHERE N.X = :chave",
             "SELECT /*PRG #1753*/ N.NUMERO FROM \"KORVA_MAT.NOTA_ENTRADA\" N /* Clausula WHERE */ WHERE N.X = ?1"},
        Case{"SELECT 1 FROM DUAL /*CHAVE(R) AND N.X = DECODE(::CHAVE,0,1,::CHAVE) CHAVE(R)*/",
             "SELECT 1 FROM DUAL /*CHAVE(R) AND N.X = DECODE(::CHAVE,0,1,::CHAVE) CHAVE(R)*/"},
        Case{"SELECT KORVA_MAT.NOTA_ENTRADA.SITUACAO FROM KORVA_MAT.NOTA_ENTRADA",
             "SELECT NOTA_ENTRADA.SITUACAO FROM \"KORVA_MAT.NOTA_ENTRADA\" NOTA_ENTRADA"},
        Case{"DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave", "DELETE FROM \"KORVA.CLAUSULA_IN\" AS CLAUSULA_IN WHERE CHAVE = ?1"},
        Case{"SELECT :A, :b, :a FROM DUAL", "SELECT ?1, ?2, ?1 FROM DUAL"},
        Case{"UPDATE X SET A = '' WHERE B = 'it''s'", "UPDATE X SET A = NULL WHERE B = 'it''s'"},
        Case{"select seq.nextval, sysdate - 30, user from dual", "select zv_nextval('SEQ'), zv_sysdate() - 30, zv_user() from dual"},
        Case{"SELECT A || ' - ' || NVL(B, 'x') C FROM T",
             "SELECT zv_concat(zv_date_col(A,'T','A') , ' - ', NVL(B, 'x')) C FROM T"},
        Case{"SELECT TO_CHAR(n.DATA_ENTRADA), TO_CHAR(n.DATA_ENTRADA, 'YYYY') FROM korva_mat.nota_entrada n, X",
             "SELECT TO_CHAR(zv_date_col(n.DATA_ENTRADA,'KORVA_MAT.NOTA_ENTRADA','DATA_ENTRADA')), "
             "TO_CHAR(n.DATA_ENTRADA, 'YYYY') FROM \"KORVA_MAT.NOTA_ENTRADA\" n, X"},
        Case{"SELECT X FROM T WHERE NOME LIKE '%' || :P || '%'", "SELECT X FROM T WHERE NOME LIKE zv_concat('%' , ?1, '%')"},
        Case{"SELECT A / B FROM T", "SELECT A * 1.0 / B FROM T"},
        Case{"SELECT 1 FROM T WHERE X = '10' AND :P = 1 AND 2 <> '3' AND Y + 1 = '2'",
             "SELECT 1 FROM T WHERE X = '10' AND TO_NUMBER(?1) = 1 AND 2 <> TO_NUMBER('3') AND Y + 1 = '2'"},
        Case{"SELECT 'n' || :A + 1 || 'x' FROM DUAL", "SELECT zv_concat(TO_NUMBER(zv_concat('n' , ?1)) + 1 , 'x') FROM DUAL"},
        Case{"SELECT A FROM T MINUS SELECT A FROM U", "SELECT A FROM T EXCEPT SELECT A FROM U"},
        Case{"SELECT A.X, B.Y FROM T A, U B WHERE A.K = B.K(+) AND A.Z = 1",
             "SELECT A.X, B.Y FROM T A LEFT JOIN U B ON ( A.K = B.K ) WHERE A.Z = 1"},
        Case{"SELECT X FROM T WHERE ROWNUM = 1 ORDER BY T.X",
             "SELECT * FROM (WITH zv_rownum1 AS MATERIALIZED (SELECT X FROM T LIMIT (CASE WHEN 1 = 1 THEN 1 ELSE 0 "
             "END)) SELECT * FROM zv_rownum1) ORDER BY X"},
        Case{"SELECT X FROM T WHERE A = 1 AND ROWNUM <= 5", "SELECT X FROM T WHERE A = 1 LIMIT CAST(5 AS INTEGER)"},
        Case{"UPDATE korva_pdv.cupom c SET c.TXT = :T WHERE c.ID = 1",
             "UPDATE \"KORVA_PDV.CUPOM\" AS c SET TXT = ?1 WHERE c.ID = 1"},
        Case{"lock table /*PRG #1753*/ korva_mat.nota_saida, korva_mat.nota_entrada in exclusive mode",
             "UPDATE \"KORVA_MAT.NOTA_SAIDA\" SET rowid = rowid WHERE 0"}));

TEST(DbRewriteCache, SameTextIsRewrittenOnce) {
  // The bind must appear as UM in params, without its colon.
  const char* sql = "SELECT 1 FROM KORVA.DUAL WHERE 1 = :UM";
  auto a = db::sql::rewrite(sql);
  // A copy at another address, so the hit has to come from the characters and not from the
  // pointer.
  auto b = db::sql::rewrite(std::string(sql));
  // Equal pointers show that the second call returned the stored object; equal text alone would
  // also pass after a second rewrite.
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->params, std::vector<std::string>{"UM"});
}

}  // namespace
