// Oracle expressions evaluated through a session: one row per case.
#include <gtest/gtest.h>

#include "platform/db/Session.h"

namespace {

// Evaluates Oracle expressions through a db::Session and compares the results as text. Each row of
// the table holds an expression, its bind values and the expected text; the parameterised test
// wraps the expression in a SELECT from DUAL and reads the single value. Two plain tests follow
// for what the table cannot express: expressions that must fail with an error code, and XML fields
// read by path from a longer document.
struct Case {
  const char* expr;
  db::Params params;
  const char* expected;  // text of the result; nullptr for NULL
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// a failing row is then shown by its expression instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.expr; }

class DbFunctions : public ::testing::TestWithParam<Case> {};

TEST_P(DbFunctions, GiveOraclesResult) {
  // One session serves all rows, opened when the first one runs. Rows must therefore leave nothing
  // behind that a later one could notice.
  static db::Session s(":memory:");
  const Case& c = GetParam();
  db::Value v = s.scalar(std::string("SELECT ") + c.expr + " R FROM DUAL", c.params);
  // A null pointer must not reach the text comparison below, so NULL results take their own
  // branch.
  if (!c.expected) {
    EXPECT_TRUE(v.isNull()) << c.expr << " gave " << v.asString();
  } else {
    EXPECT_EQ(v.asString(), c.expected) << c.expr;
  }
}

// || and + rank equally and group from the left: '1' || 2 + 3 is '12' + 3, hence 15, and '2' || 5
// - 1 || 'x' is 25 - 1 followed by x, hence 24x. A number turned into text inside SQL gets a
// decimal comma, as in 'v=' || 0.5, while a numeric result read by asString has a point, as in
// 7/2. TO_CHAR(45000, 'DD') takes the number as a count of days; from 30/12/1899 it falls on
// 15/03/2023, hence 15.
INSTANTIATE_TEST_SUITE_P(
    Table, DbFunctions,
    ::testing::Values(
        Case{"DECODE(:CHAVE,0,5,:CHAVE)", {{"CHAVE", 0}}, "5"},
        Case{"DECODE(:CHAVE,0,5,:CHAVE)", {{"chave", 7}}, "7"},
        Case{"DECODE(NULL,NULL,'a','b')", {}, "a"},
        Case{"DECODE('1',1,'num','txt')", {}, "num"},
        Case{"TO_CHAR(5,'09')", {}, " 05"},
        Case{"TO_CHAR(-5,'09')", {}, "-05"},
        Case{"TO_CHAR(42,'000009')", {}, " 000042"},
        Case{"TO_CHAR(1234.5,'FM999G999G990D90')", {}, "1.234,50"},
        Case{"TO_CHAR(0.5,'FM999G999G990D90')", {}, "0,50"},
        Case{"TO_CHAR(1234567.891,'999G999G999G999D99')", {}, "       1.234.567,89"},
        Case{"TO_CHAR(1.5,'990.00')", {}, "   1.50"},
        Case{"TO_CHAR(12345,'99')", {}, "###"},
        Case{"TO_CHAR(TO_DATE('05/03/2024 17:40:09','DD/MM/YYYY HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS')", {}, "2024-03-05 17:40:09"},
        Case{"TO_CHAR(TRUNC(TO_DATE('05/03/2024 17:40','DD/MM/YYYY HH24:MI')),'DD/MM/YYYY HH24:MI')", {}, "05/03/2024 00:00"},
        Case{"TO_CHAR(TO_DATE('10/05/2024','DD/MM/YYYY'),'DDD')", {}, "131"},
        Case{"TO_CHAR(TO_DATE('31/12/2024','DD/MM/YYYY'),'DDD/YYYY')", {}, "366/2024"},
        Case{"TO_CHAR(TO_DATE('060/2023','DDD/YYYY'),'DD/MM/YYYY')", {}, "01/03/2023"},
        Case{"TO_CHAR(ADD_MONTHS(TO_DATE('31/01/2024','DD/MM/YYYY'),1),'DD/MM/YYYY')", {}, "29/02/2024"},
        Case{"TO_CHAR(ADD_MONTHS(TO_DATE('29/02/2024','DD/MM/YYYY'),1),'DD/MM/YYYY')", {}, "31/03/2024"},
        Case{"TO_CHAR(TO_DATE('2024-12-31','YYYY/MM/DD'),'DD/MM/YYYY')", {}, "31/12/2024"},
        Case{"TO_CHAR(45000, 'DD')", {}, "15"},
        Case{"TO_CHAR(TO_DATE(:D),'DD/MM/YYYY')", {{"D", "31/12/2024"}}, "31/12/2024"},
        Case{"TRUNC(:D) - TRUNC(:E)", {{"D", "10/01/2025"}, {"E", "31/12/2024"}}, "10"},
        Case{"TO_NUMBER('1,5') * 2", {}, "3"},
        Case{"'a' || NULL", {}, "a"},
        Case{"NULL || NULL", {}, nullptr},
        Case{"'v=' || 0.5", {}, "v=,5"},
        Case{"'n' || 3 || '-' || (1+1)", {}, "n3-2"},
        Case{"1 + 2 || 'A'", {}, "3A"},
        Case{"'1' || 2 + 3", {}, "15"},
        Case{"'2' || 5 - 1 || 'x'", {}, "24x"},
        Case{"10 - 1 || '-' || 2 * 2 || '-' || 7 / 2", {}, "9-4-3,5"},
        Case{"'v' || -1", {}, "v-1"},
        Case{"CASE WHEN 10 = '10' THEN 'T' ELSE 'F' END", {}, "T"},
        Case{"CASE WHEN '1,5' = 1.5 AND '9' < 10 THEN 'T' ELSE 'F' END", {}, "T"},
        Case{"CASE WHEN :P = 10 THEN 'T' ELSE 'F' END", {{"P", "10"}}, "T"},
        Case{"CASE WHEN 9 < :P THEN 'T' ELSE 'F' END", {{"P", "10"}}, "T"},
        Case{"CASE WHEN :P = 10 THEN 'T' ELSE 'F' END", {{"P", 10}}, "T"},
        Case{"CASE WHEN '10' = '10.0' THEN 'T' ELSE 'F' END", {}, "F"},
        Case{"CASE WHEN SUBSTR(2102, 1,1) = 2 AND LPAD('7', 2, '0') < 8 THEN 'T' ELSE 'F' END", {}, "T"},
        Case{"CASE WHEN SUBSTR('2102', 1,1) = 1 THEN 'T' ELSE 'F' END", {}, "F"},
        Case{"CASE WHEN SUBSTR('ab', 1, 1) || 'x' = 'ax' THEN 'T' ELSE 'F' END", {}, "T"},
        Case{"DECODE(:P, NULL, 'nulo', 'x')", {{"P", ""}}, "nulo"},
        Case{"SUBSTR('abcdef',0,3)", {}, "abc"},
        Case{"SUBSTR('abcdef',-2)", {}, "ef"},
        Case{"SUBSTR('ação',2,2)", {}, "çã"},
        Case{"INSTR('a,b,c', ',', 1, 2)", {}, "4"},
        Case{"INSTR('a,b,c', ',', -1)", {}, "4"},
        Case{"LPAD('7', 3, '0')", {}, "007"},
        Case{"RPAD('abc', 2)", {}, "ab"},
        Case{"CASE WHEN 'x' LIKE 'X' THEN 'T' ELSE 'F' END", {}, "F"},
        Case{"7/2", {}, "3.5"},
        Case{"ROUND(2.675, 2)", {}, "2.68"},
        Case{"ROUND(-2.5)", {}, "-3"},
        Case{"TRUNC(-2.7)", {}, "-2"},
        Case{"UPPER('ação é')", {}, "AÇÃO É"},
        Case{"LOWER('ÇÃO')", {}, "ção"},
        Case{"INITCAP('SAO PAULO')", {}, "Sao Paulo"},
        Case{"INITCAP('são joão DEL-REI')", {}, "São João Del-Rei"},
        Case{"INITCAP('ÁGUA  BOA')", {}, "Água  Boa"},
        Case{"INITCAP('d''oeste 2nd mc_lane')", {}, "D'Oeste 2nd Mc_Lane"},
        Case{"INITCAP(:X)", {{"X", ""}}, nullptr},
        Case{"INITCAP(12)", {}, "12"},
        Case{"NVL('', 'vazio')", {}, "vazio"},
        Case{"NVL(:X, 'nulo')", {{"X", ""}}, "nulo"},
        Case{"TRIM('   ')", {}, nullptr},
        Case{"MOD(7, 0)", {}, "7"},
        Case{"TO_CHAR(ADD_MONTHS(TO_DATE('15/01/2024','DD/MM/YYYY'), (3 - 1)),'DD/MM/YYYY')", {}, "15/03/2024"}));

TEST(DbFunctionsNumbers, ATextThatIsNoNumberFailsWhereOracleReadsANumber) {
  db::Session s(":memory:");
  // Grouping from the left makes the first two 'A1' + 2 and 'x1' - 1, so the arithmetic meets text
  // that is no number. In the third, the number on one side makes the comparison numeric.
  for (const char* expr : {"'A' || 1 + 2", "'x' || 1 - 1 || 'y'", "CASE WHEN 'A' = 1 THEN 1 END"}) {
    try {
      s.scalar(std::string("SELECT ") + expr + " FROM DUAL");
      ADD_FAILURE() << expr;
    } catch (const db::Error& e) {
      // 1722 is Oracle's "invalid number".
      EXPECT_EQ(e.oracleCode(), 1722) << expr;
    }
  }
}

TEST(DbFunctionsXml, ReadsCteFieldsByPathInItsNamespace) {
  db::Session s(":memory:");
  std::string xml =
      "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTe><infCte><emit><CNPJ>12345678000199"
      "</CNPJ><xNome>Transportes Ltda</xNome></emit><vPrest><vTPrest>150.25</vTPrest></vPrest></infCte></CTe></cteProc>";
  // The namespace travels as a bind, written as an xmlns declaration; it applies to path steps
  // that carry no prefix.
  const char* ns = "xmlns=\"http://www.portalfiscal.inf.br/cte\"";
  EXPECT_EQ(s.scalar("SELECT EXTRACTVALUE(XMLTYPE(:X), '//cteProc/CTe/infCte/emit/CNPJ/text()', :N) FROM DUAL",
                     {{"X", xml}, {"N", ns}}).asString(), "12345678000199");
  // The document goes in as plain text here, without the XMLTYPE call used above; both forms must
  // work.
  EXPECT_EQ(s.scalar("SELECT EXTRACTVALUE(:X, '//cteProc/CTe/infCte/vPrest/vTPrest/text()', :N) FROM DUAL",
                     {{"X", xml}, {"N", ns}}).asString(), "150.25");
  // The document has no IE element: a path that matches nothing gives NULL, not an error.
  EXPECT_TRUE(s.scalar("SELECT EXTRACTVALUE(:X, '//cteProc/CTe/infCte/emit/IE/text()', :N) FROM DUAL",
                       {{"X", xml}, {"N", ns}}).isNull());
}

}  // namespace
