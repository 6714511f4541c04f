// Oracle's reading of the module's statements on the KORVA schema: tables known by their bare
// names, unknown names as errors, numbers and dates converted by the session's settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/Fixture.h"
#include "database/TestDatabase.h"
#include "platform/db/Dates.h"
#include "platform/db/Ddl.h"

namespace {

double serial(int y, int m, int d, int h = 0, int mi = 0) { return db::dates::toSerial({y, m, d, h, mi, 0}); }

// Writes NULL as a visible mark, so that lists of expected values can name it.
std::vector<std::string> column(const db::ResultSet& rs, size_t c = 0) {
  std::vector<std::string> out;
  for (auto& r : rs.rows) out.push_back(r[c].isNull() ? "<null>" : r[c].asString());
  return out;
}

// Members are built in the order they are declared: s refers to the session inside db, and f
// writes through s, so db has to stay first.
class DbDialect : public ::testing::Test {
 protected:
  database::TestDatabase db;
  db::Session& s = db.session();
  database::Fixture f{s};
};

TEST_F(DbDialect, SchemaTableWithoutAliasIsKnownByItsBareName) {
  // Only the first row has both K1 and event 1. EVENTO is stored from a text, while the query
  // compares it with the number 1.
  f.row("KORVA_NFE.HISTORICO_MANIFESTO", {{"ID_HISTORICO_MANIFESTO", 1}, {"CHAVE_ACESSO", "K1"}, {"EVENTO", "1"}})
      .row("KORVA_NFE.HISTORICO_MANIFESTO", {{"ID_HISTORICO_MANIFESTO", 2}, {"CHAVE_ACESSO", "K1"}, {"EVENTO", "2"}})
      .row("KORVA_NFE.HISTORICO_MANIFESTO", {{"ID_HISTORICO_MANIFESTO", 3}, {"CHAVE_ACESSO", "K2"}, {"EVENTO", "1"}});
  auto rs = s.query(
      "select historico_manifesto.* from korva_nfe.historico_manifesto where evento = 1 and chave_acesso = :chave",
      {{"chave", "K1"}});
  ASSERT_EQ(rs.rows.size(), 1u);
  // The star, qualified by the bare name, brings the table's full set of columns, not just the
  // three filled in above.
  EXPECT_EQ(rs.columns.size(), 7u);
  EXPECT_EQ(rs.at(0, "ID_HISTORICO_MANIFESTO").asInt(), 1);

  // A correlated subquery reaches the outer table by its bare name (the sales orders of the schema).
  for (int p : {10, 11, 12}) f.row("KORVA_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", p}});
  // CHAVE 1 lists orders 11 and 12, and order 10 stands only under CHAVE 2, so the subquery must
  // leave 10 out.
  f.row("KORVA.CLAUSULA_IN", {{"CHAVE", 1}, {"NUMERO", 11}})
      .row("KORVA.CLAUSULA_IN", {{"CHAVE", 1}, {"NUMERO", 12}})
      .row("KORVA.CLAUSULA_IN", {{"CHAVE", 2}, {"NUMERO", 10}});
  rs = s.query(
      "SELECT SEQUENCIAL_PEDIDO FROM KORVA_VEN.PEDIDO WHERE EXISTS (SELECT 1 FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1 "
      "AND NUMERO = PEDIDO.SEQUENCIAL_PEDIDO) ORDER BY 1");
  EXPECT_EQ(column(rs), (std::vector<std::string>{"11", "12"}));

  // Updates and deletes, with the bare name and the full one as qualifier, in any letter case.
  struct Case {
    const char* sql;
    long long changed;
  };
  // The statements run in this order on the same rows. The first delete removes the entry for 10;
  // the second removes 12, the only one left above 11. The final check therefore finds 11 alone.
  for (const Case& c : {
           Case{"UPDATE KORVA_NFE.HISTORICO_MANIFESTO SET USUARIO = 'ANA' WHERE Historico_Manifesto.EVENTO = '2'", 1},
           Case{"UPDATE korva_nfe.historico_manifesto SET historico_manifesto.USUARIO = 'RUI' "
                "WHERE KORVA_NFE.HISTORICO_MANIFESTO.CHAVE_ACESSO = 'K2'",
                1},
           Case{"DELETE FROM KORVA.CLAUSULA_IN WHERE clausula_in.CHAVE = 2", 1},
           Case{"DELETE KORVA.CLAUSULA_IN WHERE EXISTS (SELECT 1 FROM KORVA_VEN.PEDIDO WHERE "
                "PEDIDO.SEQUENCIAL_PEDIDO = CLAUSULA_IN.NUMERO AND PEDIDO.SEQUENCIAL_PEDIDO > 11)",
                1},
       })
    EXPECT_EQ(s.execute(c.sql), c.changed) << c.sql;
  EXPECT_EQ(column(s.query("SELECT USUARIO FROM KORVA_NFE.HISTORICO_MANIFESTO ORDER BY ID_HISTORICO_MANIFESTO")),
            (std::vector<std::string>{"<null>", "ANA", "RUI"}));
  EXPECT_EQ(column(s.query("SELECT NUMERO FROM KORVA.CLAUSULA_IN")), (std::vector<std::string>{"11"}));
}

TEST_F(DbDialect, PrintLayoutOuterJoinKeepsANoteWithoutCarrier) {
  f.row("KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Frigorífico"}})
      .row("KORVA_VEN.TRANSPORTADORA", {{"SEQUENCIAL_TRANSPORTADORA", 7}, {"RAZAO_SOCIAL", "Rodovia"}})
      .row("KORVA_MAT.NOTA_ENTRADA",
           {{"SEQUENCIAL_NOTA_ENTRADA", 1}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_TRANSPORTADORA", 7}})
      .row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 2}, {"CODIGO_EMPRESA", 1}});
  // The (+) marks the carrier as the optional side, so note 2, which has none, stays with a NULL
  // name instead of dropping out. One column is also labelled EMPRESA, the bare name of a joined
  // table, and that must not disturb the join condition using it.
  auto rs = s.query(
      "SELECT NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA, EMPRESA.RAZAO_SOCIAL EMPRESA, TRANSPORTADORA.RAZAO_SOCIAL "
      "FROM KORVA_MAT.NOTA_ENTRADA, KORVA_FIS.EMPRESA, KORVA_VEN.TRANSPORTADORA "
      "WHERE EMPRESA.CODIGO_EMPRESA = NOTA_ENTRADA.CODIGO_EMPRESA "
      "AND NOTA_ENTRADA.SEQUENCIAL_TRANSPORTADORA = TRANSPORTADORA.SEQUENCIAL_TRANSPORTADORA (+) "
      "ORDER BY NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA");
  ASSERT_EQ(rs.rows.size(), 2u);
  EXPECT_EQ(column(rs, 1), (std::vector<std::string>{"Frigorífico", "Frigorífico"}));
  EXPECT_EQ(column(rs, 2), (std::vector<std::string>{"Rodovia", "<null>"}));
}

TEST_F(DbDialect, UnknownNamesAreErrorsNamingThemNeverText) {
  f.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 1}, {"CODIGO_EMPRESA", 1}, {"SERIE", "1"}});
  struct Case {
    const char* sql;
    const char* named;
  };
  // SQLite may read a double-quoted name it cannot find as a text. The filter on SERIE_X would
  // then compare two constants and count 0 without complaint, so each of these must end in error
  // 904 with the name in its message.
  for (const Case& c : {
           Case{"SELECT KORVA_PDV.SQ_NUMERO_LOTE_NFE FROM DUAL", "\"KORVA_PDV.SQ_NUMERO_LOTE_NFE\""},
           Case{"SELECT \"NoSuchColumn\" FROM DUAL", "\"NoSuchColumn\""},
           // a routine that is not there, called without parentheses
           Case{"SELECT KORVA_MAT.PKG_NAO_HA.VALOR FROM DUAL", "VALOR"},
           // a generated filter naming a column that is not there
           Case{"SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE \"SERIE_X\" = '1'", "\"SERIE_X\""},
       }) {
    try {
      db::Value v = s.scalar(c.sql);
      // Reaching this line means the name was accepted. ADD_FAILURE records that and lets the
      // remaining cases run, where FAIL would leave the test.
      ADD_FAILURE() << c.sql << " gave " << v.asString();
    } catch (const db::Error& e) {
      EXPECT_EQ(e.oracleCode(), 904) << c.sql << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
  // A quoted name that is there is still a name.
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE \"SERIE\" = '1'").asInt(), 1);
}

TEST_F(DbDialect, NumbersWrittenAsTextFollowTheSessionDecimalCharacter) {
  struct Case {
    char decimal;
    const char* sql;
    const char* expected;
  };
  // Oracle writes no zero before the decimal character, so 0.5 becomes ,5 or .5. The case 7 / 2
  // must give 3,5: SQLite divides two integers as integers and would give 3.
  for (const Case& c : {
           Case{',', "SELECT 'x' || 0.5 FROM DUAL", "x,5"},
           Case{',', "SELECT TO_CHAR(0.5) FROM DUAL", ",5"},
           Case{',', "SELECT TO_CHAR(-1234.25) FROM DUAL", "-1234,25"},
           Case{',', "SELECT SUBSTR(7 / 2, 1) || '|' || 3 FROM DUAL", "3,5|3"},
           Case{'.', "SELECT 'x' || 0.5 FROM DUAL", "x.5"},
           Case{'.', "SELECT TO_CHAR(0.5) FROM DUAL", ".5"},
       }) {
    db::Nls nls = s.nls();
    nls.decimal = c.decimal;
    // The group character is swapped along with the decimal one, so that the two never coincide.
    nls.group = c.decimal == ',' ? '.' : ',';
    s.setNls(nls);
    EXPECT_EQ(s.scalar(c.sql).asString(), c.expected) << c.decimal << " " << c.sql;
  }
}

TEST_F(DbDialect, ToDateOfADateGoesThroughTheSessionDateFormat) {
  // TO_DATE without a mask writes the date out in the session's format and reads that text back. A
  // format of day, month and year loses the 10:30, so adding 5 days gives 20/01/2024 at 00:00.
  const db::Value d = db::Value::dateTime(serial(2024, 1, 15, 10, 30));
  const char* sql = "SELECT TO_CHAR(TO_DATE(:d) + 5, 'DD/MM/YYYY HH24:MI') FROM DUAL";
  EXPECT_EQ(s.scalar(sql, {{"d", d}}).asString(), "20/01/2024 00:00");
  EXPECT_EQ(s.scalar("SELECT TO_CHAR(TO_DATE(TO_DATE('15/01/2024 10:30', 'DD/MM/YYYY HH24:MI')), 'HH24:MI') FROM DUAL")
                .asString(),
            "00:00");
  // A number with a mask is its digits.
  EXPECT_EQ(s.scalar("SELECT TO_CHAR(TO_DATE(20240115, 'YYYYMMDD'), 'DD/MM/YYYY') FROM DUAL").asString(), "15/01/2024");
  // A format with the time keeps it.
  db::Nls nls = s.nls();
  // With hours in the format, the same statement and bind keep 10:30. The session's setting must
  // therefore count at each run, even for a text already seen.
  nls.dateFormat = "DD/MM/YYYY HH24:MI:SS";
  s.setNls(nls);
  EXPECT_EQ(s.scalar(sql, {{"d", d}}).asString(), "20/01/2024 10:30");
}

TEST_F(DbDialect, DateColumnComparedWithATextBindReadsItAsADate) {
  // The dates lie around the limits used below: one minute before 2024 begins, ten hours into its
  // first day, and midnight of 5 January, which is the upper end of the BETWEEN.
  const double days[] = {serial(2023, 12, 31, 23, 59), serial(2024, 1, 1, 10, 0), serial(2024, 1, 5)};
  for (int i = 0; i < 3; ++i)
    f.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", i + 1},
                                     {"CODIGO_EMPRESA", 1},
                                     {"SERIE", "1"},
                                     {"DATA_ENTRADA", db::Value::dateTime(days[i])}});
  struct Case {
    const char* sql;
    db::Params params;
    std::vector<std::string> keys;
  };
  // The text 01/01/2024 stands for midnight, so row 1 falls before it and rows 2 and 3 after. The
  // second case puts the bind on the left of the comparison. In the last, row 2 equals the bound
  // instant, so < leaves it out.
  for (const Case& c : {
           Case{"SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE DATA_ENTRADA >= :D ORDER BY 1",
                {{"D", "01/01/2024"}},
                {"2", "3"}},
           Case{"SELECT N.SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA N WHERE :D > N.DATA_ENTRADA ORDER BY 1",
                {{"D", "01/01/2024"}},
                {"1"}},
           Case{"SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA "
                "WHERE DATA_ENTRADA BETWEEN :A AND :B AND SERIE = :S ORDER BY 1",
                {{"A", "01/01/2024"}, {"B", "05/01/2024 00:00"}, {"S", "1"}},
                {"2", "3"}},
           // a date bound as a date is compared as it is
           Case{"SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE DATA_ENTRADA < :D ORDER BY 1",
                {{"D", db::Value::dateTime(serial(2024, 1, 1, 10, 0))}},
                {"1"}},
       })
    EXPECT_EQ(column(s.query(c.sql, c.params)), c.keys) << c.sql;
  // Inside a block too.
  auto block = s.prepare(
      "DECLARE n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM KORVA_MAT.NOTA_ENTRADA WHERE DATA_ENTRADA >= :D; "
      ":N := n; END;");
  // This is midnight of 5 January, equal to the date of row 3, and >= counts that row alone.
  block.bind("D", "05/01/2024");
  block.execute();
  EXPECT_EQ(block.parameter("N").asInt(), 1);
  // A text that is no date fails as Oracle does; against a text column it is only a text.
  for (const char* text : {"abc", "01/13/2024"}) {
    // One text has no digits and the other has 13 where the month belongs.
    try {
      s.query("SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA WHERE DATA_ENTRADA >= :D", {{"D", text}});
      ADD_FAILURE() << text;
    } catch (const db::Error& e) {
      // Oracle has separate codes for a letter where a digit is due, a text that does not match
      // the format, and a month out of range; any of the three will do.
      EXPECT_TRUE(e.oracleCode() == 1858 || e.oracleCode() == 1861 || e.oracleCode() == 1843) << e.what();
    }
  }
  // The bind that failed above finds no row here and raises nothing, because the column it is
  // compared with decides whether it is read as a date.
  EXPECT_TRUE(s.query("SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA WHERE SERIE = :D", {{"D", "abc"}}).empty());
}

}  // namespace
