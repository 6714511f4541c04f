// A value read from a DATE column writes itself in the session's date format in TO_CHAR(x) and ||.
#include <gtest/gtest.h>

#include "platform/db/Ddl.h"
#include "platform/db/Session.h"

namespace {

class DbDateColumns : public ::testing::Test {
 protected:
  // The view gives EMISSAO another name, DATA_NOTA, so that case passes only if the date type is
  // followed through the view to its table. The single note has a time of 10:30, which a format
  // without hours leaves out, and a NULL in OBS.
  void SetUp() override {
    db::applyDdl(s,
                 "CREATE TABLE KORVA_MAT.NOTA (SEQ NUMBER(10), EMISSAO DATE, VALOR NUMBER(15,2), OBS VARCHAR2(20));"
                 "CREATE TABLE KORVA_MAT.PARCELA (SEQ NUMBER(10), VENCIMENTO DATE);"
                 "CREATE VIEW KORVA_MAT.V_NOTA AS SELECT SEQ, EMISSAO DATA_NOTA, VALOR FROM KORVA_MAT.NOTA");
    s.execute("INSERT INTO KORVA_MAT.NOTA VALUES (7, TO_DATE('15/03/2023 10:30', 'DD/MM/YYYY HH24:MI'), 2.5, NULL)");
    s.execute("INSERT INTO KORVA_MAT.PARCELA VALUES (7, TO_DATE('14/04/2023', 'DD/MM/YYYY'))");
  }
  db::Session s{":memory:"};
};

TEST_F(DbDateColumns, PrintAsDatesNumbersAsNumbers) {
  struct Case {
    const char* sql;
    const char* expected;
  } cases[] = {
      {"SELECT TO_CHAR(EMISSAO) FROM KORVA_MAT.NOTA", "15/03/2023"},
      {"SELECT EMISSAO || ' (emissão)' FROM KORVA_MAT.NOTA", "15/03/2023 (emissão)"},
      {"SELECT 'Nota ' || n.SEQ || ' de ' || n.emissao FROM korva_mat.nota n", "Nota 7 de 15/03/2023"},
      {"SELECT TO_CHAR(KORVA_MAT.NOTA.EMISSAO) FROM KORVA_MAT.NOTA", "15/03/2023"},
      {"SELECT TO_CHAR(v.DATA_NOTA) || ' ' || v.VALOR FROM KORVA_MAT.V_NOTA v", "15/03/2023 2,5"},
      {"SELECT n.SEQ || '/' || p.VENCIMENTO FROM KORVA_MAT.NOTA n JOIN KORVA_MAT.PARCELA p ON p.SEQ = n.SEQ",
       "7/14/04/2023"},
      {"SELECT n.SEQ || '/' || p.VENCIMENTO FROM KORVA_MAT.NOTA n, KORVA_MAT.PARCELA p WHERE p.SEQ(+) = n.SEQ",
       "7/14/04/2023"},
      {"SELECT TO_CHAR(EMISSAO, 'YYYY-MM-DD HH24:MI') FROM KORVA_MAT.NOTA", "2023-03-15 10:30"},
      {"SELECT TO_CHAR(SEQ) || TO_CHAR(VALOR) FROM KORVA_MAT.NOTA", "72,5"},
      {"SELECT OBS || EMISSAO FROM KORVA_MAT.NOTA", "15/03/2023"},
  };
  // Set before the loop because the expected texts depend on it: 2.5 prints as 2,5, so SEQ 7
  // joined to VALOR reads 72,5. A NULL joined to a date adds nothing, which leaves just the date.
  s.setNls({.decimal = ',', .group = '.', .dateFormat = "DD/MM/YYYY"});
  for (const Case& c : cases) EXPECT_EQ(s.scalar(c.sql).asString(), c.expected) << c.sql;

  // The same stored value must now print in the new format, so the text cannot be fixed when the
  // row is written.
  s.setNls({.decimal = ',', .group = '.', .dateFormat = "YYYY-MM-DD"});
  EXPECT_EQ(s.scalar("SELECT TO_CHAR(EMISSAO) FROM KORVA_MAT.NOTA").asString(), "2023-03-15");
  // The conversion holds in an UPDATE too; OBS keeps the finished text.
  s.execute("UPDATE KORVA_MAT.NOTA SET OBS = 'em ' || EMISSAO");
  EXPECT_EQ(s.scalar("SELECT OBS FROM KORVA_MAT.NOTA").asString(), "em 2023-03-15");
}

}  // namespace
