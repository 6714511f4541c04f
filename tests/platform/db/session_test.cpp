/*
 * Runs Oracle-style SQL through db::Session on in-memory databases and checks what comes back:
 * values, column names, row counts, error codes and transaction effects. The fixture builds the
 * schema afresh for each test, which then stores the rows it needs. A statement goes from
 * prepare() through bind() to next() and is then read cell by cell, while query(), scalar() and
 * execute() do this in one call. Several tests prepare one text repeatedly, because the session
 * keeps finished statements and hands them out again, and old binds, positions or columns must not
 * show through.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Ddl.h"
#include "platform/db/Session.h"

namespace {

// The unique index covers NUMERO_NOTA with CODIGO_FORNECEDOR, so a query that reads only those
// columns can be answered from the index, in index order and not in stored order.
// TRIBUTACAO_ENTRADA has no key, so tests may store several rows under one
// SEQUENCIAL_NOTA_ENTRADA.
const char* kSchema = R"(
CREATE TABLE KORVA_MAT.NOTA_ENTRADA (
  SEQUENCIAL_NOTA_ENTRADA NUMBER(10) PRIMARY KEY,
  NUMERO_NOTA NUMBER(10),
  SITUACAO VARCHAR2(1),
  SITUACAO_ANTERIOR VARCHAR2(1),
  DATA_ENTRADA DATE,
  VALOR_TOTAL NUMBER(15,2),
  CODIGO_FORNECEDOR NUMBER(10));
CREATE UNIQUE INDEX KORVA_MAT.UK_NOTA_ENTRADA ON KORVA_MAT.NOTA_ENTRADA (NUMERO_NOTA, CODIGO_FORNECEDOR);
CREATE TABLE KORVA_MAT.TRIBUTACAO_ENTRADA (
  SEQUENCIAL_NOTA_ENTRADA NUMBER(10), ORIGEM VARCHAR2(1), VALOR NUMBER(15,2));
CREATE TABLE KORVA_FIN.FORNECEDOR (CODIGO_FORNECEDOR NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60));
CREATE SEQUENCE KORVA_MAT.SQ_NOTA_ENTRADA START WITH 1 INCREMENT BY 1;
)";

// A new fixture object, and so a new database, serves each test; sequences start again from 1 and
// no row is left over.
class DbSession : public ::testing::Test {
 protected:
  void SetUp() override { db::applyDdl(s, kSchema); }
  db::Session s{":memory:"};
};

// The names in the text and the names bound differ in case on purpose (:Numero against "numero"),
// as do the table names: both match whatever their case.
TEST_F(DbSession, BindsValuesAndColumns) {
  s.execute("INSERT INTO korva_mat.nota_entrada (SEQUENCIAL_NOTA_ENTRADA, NUMERO_NOTA, VALOR_TOTAL, DATA_ENTRADA) "
            "VALUES (:seq, :Numero, :VALOR, :data)",
            {{"SEQ", 1}, {"numero", 77}, {"valor", 2.5}, {"DATA", db::Value::dateTime(45000)}});
  // An unquoted column name or alias is reported in capitals (n gives N), while a quoted one keeps
  // its case (Valor). The declared type comes from the table's DDL, not from the stored value.
  auto st = s.prepare(
      "select sequencial_nota_entrada, numero_nota n, valor_total \"Valor\", data_entrada from KORVA_MAT.NOTA_ENTRADA "
      "where sequencial_nota_entrada = :1");
  // Parameters count from 1, whereas columns count from 0: value(3) below is the fourth column,
  // DATA_ENTRADA.
  st.bind(1, 1);
  ASSERT_TRUE(st.next());
  EXPECT_EQ(st.columns()[0].name, "SEQUENCIAL_NOTA_ENTRADA");
  EXPECT_EQ(st.columns()[1].name, "N");
  EXPECT_EQ(st.columns()[2].name, "Valor");
  EXPECT_EQ(st.columns()[2].declaredType, "NUMBER(15,2)");
  EXPECT_EQ(st.value("n").asInt(), 77);
  EXPECT_EQ(st.value(3), db::Value::dateTime(45000));
  EXPECT_FALSE(st.next());
}

// A whole row read in one call gives each cell as value() gives it, with texts and blobs in place,
// and nothing from before the first row or after the last.
TEST_F(DbSession, ARowReadAtOnceGivesEachCellAsItsValue) {
  // The two rows give most columns a different type in each, so a type or length left from the
  // first row would show in the second. -9007199254740993 is one past 2 to the 53rd and has no
  // exact double, so it comes out right only if it stays an integer throughout.
  auto st = s.prepare(
      "SELECT 7, 2.5, 'AÇÃO', NULL, :B, -9007199254740993 FROM DUAL UNION ALL "
      "SELECT 0, -0.125, 'x', 'y', NULL, 1 FROM DUAL");
  // The blob starts with a zero byte, so its length has to come from the size and not from a
  // terminator. The bind holds for the whole run, though only the first row shows it.
  st.bind("B", db::Value::blob({0, 0xFF}));
  std::vector<db::RowCell> cells(6);
  // No row has been stepped to yet: readRow() must give Null in each cell instead of failing.
  st.readRow(cells.data());
  for (const db::RowCell& c : cells) EXPECT_EQ(c.type, db::ValueType::Null);
  int rows = 0;
  while (st.next()) {
    ++rows;
    st.readRow(cells.data());
    for (int c = 0; c < 6; ++c) {
      SCOPED_TRACE(std::to_string(rows) + "/" + std::to_string(c));
      const db::Value v = st.value(c);
      const db::RowCell& cell = cells[size_t(c)];
      // The type decides which field of the cell is read below, so a mismatch ends the test here
      // before a wrong field is looked at.
      ASSERT_EQ(cell.type, v.type());
      switch (cell.type) {
        case db::ValueType::Integer: EXPECT_EQ(cell.integer, v.asInt()); break;
        case db::ValueType::Float: EXPECT_EQ(cell.number, v.asDouble()); break;
        // The text is taken with its size in bytes, which for accented letters is more than the
        // number of letters.
        case db::ValueType::Text: EXPECT_EQ(std::string(cell.text, cell.size), v.asString()); break;
        case db::ValueType::Blob: {
          const auto* b = static_cast<const std::uint8_t*>(cell.bytes);
          EXPECT_EQ(db::Blob(b, b + cell.size), v.asBlob());
          break;
        }
        default: break;
      }
    }
  }
  EXPECT_EQ(rows, 2);
  // next() has returned false, yet the cells still hold the second row from the last call; this
  // read must overwrite them all with Null.
  st.readRow(cells.data());
  for (const db::RowCell& c : cells) EXPECT_EQ(c.type, db::ValueType::Null);
}

// Values bound by position reach their own parameters in a statement made new, one taken again
// from those the session keeps and one moved; a position the text lacks is ORA-01006.
TEST_F(DbSession, ValuesBoundByPositionReachTheirParametersHoweverTheStatementWasMade) {
  const char* sql = "INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NUMERO_NOTA, SITUACAO) VALUES (:S, :N, :T)";
  {
    // The block ends this statement's life before the same text is prepared again, which is what
    // lets the session take it back and reuse it.
    auto nova = s.prepare(sql);
    nova.bind(1, 1).bind(2, 10).bind(3, db::Value::text("A")).execute();
  }
  auto guardada = s.prepare(sql);  // the statement the session kept of the one above
  guardada.bind(1, 2).bind(2, 20).bind(3, db::Value::text("B")).execute();
  // From here on only movida may be used. It must reach the same three parameters as the statement
  // it was moved from, which had already run once.
  db::Statement movida = std::move(guardada);
  movida.bind(1, 3).bind(2, 30).bind(3, db::Value::text("C")).execute();
  const db::ResultSet r = s.query("SELECT SEQUENCIAL_NOTA_ENTRADA, NUMERO_NOTA, SITUACAO FROM KORVA_MAT.NOTA_ENTRADA ORDER BY 1");
  ASSERT_EQ(r.rows.size(), 3u);
  // Row i holds i + 1, ten times that, and a letter: for i = 1 these are 2, 20 and B. A value that
  // reached its neighbour's parameter would break the pattern.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.rows[i][0].asInt(), i + 1);
    EXPECT_EQ(r.rows[i][1].asInt(), 10 * (i + 1));
    EXPECT_EQ(r.rows[i][2].asString(), std::string(1, char('A' + i)));
  }
  // The text has parameters 1 to 3, so these are the positions just below, just above and
  // negative.
  for (int fora : {0, 4, -1}) {
    try {
      movida.bind(fora, 1);
      // Reached only when bind() accepted the position; the loop then goes on to the next one.
      ADD_FAILURE() << fora;
    } catch (const db::Error& e) {
      EXPECT_EQ(e.oracleCode(), 1006) << fora;
    }
  }
}

// A reset statement starts over from its first row, wherever it stood: on a row, past its last,
// already reset, or after a run that read no row.
TEST_F(DbSession, AResetStatementStartsOverFromItsFirstRow) {
  // Stores NUMERO_NOTA 10, 20 and 30, the values the limits below pick from.
  for (int i = 1; i <= 3; ++i)
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NUMERO_NOTA) VALUES (:S, :N)",
              {{"S", i}, {"N", 10 * i}});
  auto st = s.prepare("SELECT NUMERO_NOTA FROM KORVA_MAT.NOTA_ENTRADA WHERE NUMERO_NOTA >= :M ORDER BY 1");
  const struct {
    const char* where;
    int stepsBefore;  // rows read before the reset; 4 reads past the last
    // Not zero asks for a second reset right after the first, which must change nothing.
    int twice;
  } cases[] = {{"on the first row", 1, 0}, {"on the second row", 2, 0}, {"past the last", 4, 0},
               {"already reset", 1, 1}, {"never stepped", 0, 0}};
  for (const auto& c : cases) {
    // With M = 0 all three rows qualify, so one step stands on 10, two on 20, and the fourth finds
    // the end. After the reset M = 20 leaves 20 and 30: a statement that carried on from the
    // second row, or kept the old M, would not give 20 first.
    st.bind("M", 0);
    for (int k = 0; k < c.stepsBefore; ++k) st.next();
    st.reset();
    if (c.twice) st.reset();
    st.bind("M", 20);
    ASSERT_TRUE(st.next()) << c.where;
    EXPECT_EQ(st.value(0).asInt(), 20) << c.where;
    ASSERT_TRUE(st.next()) << c.where;
    EXPECT_EQ(st.value(0).asInt(), 30) << c.where;
    EXPECT_FALSE(st.next()) << c.where;
    // The statement is shared by all cases, so it is reset before the next one binds M again.
    st.reset();
  }
}

// The alias after NEXTVAL names the column, and each run of the same text draws a new number: 1
// from query(), then 2 from scalar(). An unknown sequence fails with ORA-02289, and its full name
// appears in the message.
TEST_F(DbSession, SequenceGivesNextNumbersAndUnknownOnesFail) {
  const char* sql = "SELECT KORVA_MAT.SQ_NOTA_ENTRADA.NEXTVAL SEQUENCIAL FROM DUAL";
  auto rs = s.query(sql);
  EXPECT_EQ(rs.columns[0].name, "SEQUENCIAL");
  EXPECT_EQ(rs.rows[0][0].asInt(), 1);
  EXPECT_EQ(s.scalar(sql).asInt(), 2);
  try {
    s.scalar("SELECT KORVA_MAT.SQ_NAO_EXISTE.NEXTVAL SEQUENCIAL FROM DUAL");
    FAIL();
  } catch (const db::Error& e) {
    EXPECT_EQ(e.oracleCode(), 2289);
    EXPECT_NE(std::string(e.what()).find("KORVA_MAT.SQ_NAO_EXISTE"), std::string::npos);
  }
}

// Empty text becomes null both as a literal and as a bound value, in columns that held 'F' and 'A'
// before. Bound texts are converted by the type of their column: "31/12/2024" is read day first,
// and "1234,56" with a decimal comma gives 1234.56.
TEST_F(DbSession, EmptyTextIsNullAndTextConvertsByNls) {
  s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, SITUACAO, SITUACAO_ANTERIOR) VALUES (1, 'A', 'F')");
  s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO_ANTERIOR = '' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
  s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = :S, DATA_ENTRADA = :D, VALOR_TOTAL = :V",
            {{"S", ""}, {"D", "31/12/2024"}, {"V", "1234,56"}});
  // TO_CHAR shows that a real date was stored and not the bound text, which is written in another
  // order.
  auto rs = s.query("SELECT SITUACAO, SITUACAO_ANTERIOR, TO_CHAR(DATA_ENTRADA, 'YYYY-MM-DD') D, VALOR_TOTAL, "
                    "DATA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA");
  EXPECT_TRUE(rs.rows[0][0].isNull());
  EXPECT_TRUE(rs.rows[0][1].isNull());
  EXPECT_EQ(rs.rows[0][2].asString(), "2024-12-31");
  EXPECT_DOUBLE_EQ(rs.rows[0][3].asDouble(), 1234.56);
  EXPECT_EQ(rs.rows[0][4].type(), db::ValueType::DateTime);
  // A number column compares with a numeric text by value.
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = '1'").asInt(), 1);
  // February has no 31st, so the conversion must raise an error rather than roll over into March.
  EXPECT_THROW(s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_ENTRADA = '31/02/2024'"), db::Error);
}

TEST_F(DbSession, DeleteWithoutFromOnTwoLines) {
  // The second row's empty ORIGEM is stored as null, which is what NVL in the DELETE turns into
  // 'A'.
  for (auto [seq, origem] : {std::pair{1, "A"}, {1, ""}, {1, "M"}, {2, "A"}})
    s.execute("INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, ORIGEM) VALUES (:S, :O)",
              {{"S", seq}, {"O", origem}});
  // Of the three rows with key 1, 'A' and the null one match and 'M' does not, hence 2; the row
  // with key 2 is left alone. The comment between DELETE and the table name, and the line break,
  // must not hide that FROM is absent.
  long long n = s.execute(
      "delete /*PRG# 4488*/ korva_mat.tributacao_entrada where SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
      "  and nvl(origem,'A') = 'A' ",
      {{"SEQUENCIAL_NOTA_ENTRADA", 1}});
  EXPECT_EQ(n, 2);
  auto rs = s.query("SELECT SEQUENCIAL_NOTA_ENTRADA, ORIGEM FROM KORVA_MAT.TRIBUTACAO_ENTRADA ORDER BY 1");
  ASSERT_EQ(rs.rows.size(), 2u);
  EXPECT_EQ(rs.rows[0][1].asString(), "M");
  EXPECT_EQ(rs.rows[1][0].asInt(), 2);
  // Without FROM and without WHERE the statement takes the remaining two rows.
  EXPECT_EQ(s.execute("DELETE KORVA_MAT.TRIBUTACAO_ENTRADA"), 2);
}

// The (+) stands on the supplier's side, so a note without a supplier is kept and its NOME is
// null: note 2 points to 99, which is not stored. The > 0 condition on the notes applies beside
// the join and drops neither note.
TEST_F(DbSession, OuterJoinKeepsUnmatchedRows) {
  s.execute("INSERT INTO KORVA_FIN.FORNECEDOR VALUES (10, 'Frigorífico Sul')");
  s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR) VALUES (1, 10)");
  s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR) VALUES (2, 99)");
  auto rs = s.query(
      "SELECT N.SEQUENCIAL_NOTA_ENTRADA, F.NOME FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_FIN.FORNECEDOR F "
      "WHERE F.CODIGO_FORNECEDOR(+) = N.CODIGO_FORNECEDOR AND N.SEQUENCIAL_NOTA_ENTRADA > 0 ORDER BY 1");
  ASSERT_EQ(rs.rows.size(), 2u);
  EXPECT_EQ(rs.rows[0][1].asString(), "Frigorífico Sul");
  EXPECT_TRUE(rs.rows[1][1].isNull());
  EXPECT_EQ(rs.columns[1].name, "NOME");
}

TEST_F(DbSession, RownumLimitsBeforeOrdering) {
  // Rows are stored 3, 1, 2: Oracle takes the first row met, then sorts what it took.
  for (int seq : {3, 1, 2})
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NUMERO_NOTA) VALUES (:S, :S)", {{"S", seq}});
  // The statements read a column outside the unique index, so that the engine reads the table itself
  // (in the order the rows were stored), as Oracle does when no index holds every row.
  auto numbers = [&](const char* sql, db::Params params = {}) {
    std::vector<std::int64_t> out;
    for (auto& row : s.query(sql, params).rows) out.push_back(row[0].asInt());
    return out;
  };
  using N = std::vector<std::int64_t>;
  EXPECT_EQ(numbers("SELECT N.NUMERO_NOTA, N.SITUACAO FROM KORVA_MAT.NOTA_ENTRADA N WHERE ROWNUM = 1 "
                    "ORDER BY N.NUMERO_NOTA"),
            N{3});
  // Takes 3 and 1, the first two stored, and sorts them downwards. Sorting before the limit would
  // give 3 and 2.
  EXPECT_EQ(numbers("SELECT NUMERO_NOTA, SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE rownum <= :N "
                    "ORDER BY NUMERO_NOTA DESC",
                    {{"N", 2}}),
            (N{3, 1}));
  EXPECT_EQ(numbers("SELECT NUMERO_NOTA, SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE ROWNUM < 3 ORDER BY NUMERO_NOTA"),
            (N{1, 3}));
  // Here the sorting is inside the subquery, so the outer ROWNUM counts rows that are already in
  // order, which is the usual way to ask for the greatest.
  auto first = s.query("SELECT * FROM (SELECT NUMERO_NOTA FROM KORVA_MAT.NOTA_ENTRADA ORDER BY NUMERO_NOTA DESC) "
                       "WHERE ROWNUM <= 1");
  EXPECT_EQ(first.rows[0][0].asInt(), 3);
  // The numbers are expected to follow the sorted output, 1, 2, 3; numbered in stored order, notes
  // 1, 2 and 3 would carry 2, 3 and 1.
  auto seq = s.query("SELECT ROWNUM SEQ, NUMERO_NOTA FROM KORVA_MAT.NOTA_ENTRADA ORDER BY NUMERO_NOTA");
  ASSERT_EQ(seq.columns[0].name, "SEQ");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(seq.rows[size_t(i)][0].asInt(), i + 1);
  // The window count is 3 on each row, so only the row numbered 3 is marked 'U', and it has to be
  // the last one returned.
  auto last = s.query("SELECT CASE WHEN ROWNUM = COUNT(1) OVER() THEN 'U' ELSE 'N' END ULTIMA "
                      "FROM KORVA_MAT.NOTA_ENTRADA ORDER BY NUMERO_NOTA");
  EXPECT_EQ(last.rows[2][0].asString(), "U");
  EXPECT_EQ(last.rows[0][0].asString(), "N");
}

TEST_F(DbSession, DualPseudoColumnsAndMinus) {
  // DUAL holds one row, and an update of it reports that row.
  EXPECT_EQ(s.execute("UPDATE DUAL SET DUMMY = DUMMY"), 1);
  EXPECT_EQ(s.execute("SET ROLE KORVA_USER IDENTIFIED BY QUALQUER"), 0);  // roles mean nothing here
  EXPECT_EQ(s.scalar("select user \"USER\" from dual").asString(), "KORVA");
  EXPECT_EQ(s.scalar("SELECT DUMMY FROM KORVA.DUAL").asString(), "X");
  // Set operators of equal rank run from left to right: {1, 2} minus {1} leaves 2. Were MINUS
  // taken first, the result would be both 1 and 2.
  auto left = s.query("SELECT 1 N FROM DUAL UNION SELECT 2 FROM DUAL MINUS SELECT 1 FROM DUAL");
  ASSERT_EQ(left.rows.size(), 1u);
  EXPECT_EQ(left.rows[0][0].asInt(), 2);
  // A fixed clock makes SYSDATE predictable. The offset is in days and is added to it: 45000.5 is
  // noon, and 0.125 adds three hours. Both fractions are exact in binary.
  s.setLocalClock([] { return 45000.5; });
  s.setClockOffset(0.125);
  EXPECT_DOUBLE_EQ(s.scalar("SELECT SYSDATE \"Data\" FROM DUAL").asDouble(), 45000.625);
  // TRUNC drops the time, and joining the date to text writes it day first; day 45000 is
  // 15/03/2023.
  EXPECT_EQ(s.scalar("SELECT TRUNC(SYSDATE) || ' - x' FROM DUAL").asString(), "15/03/2023 - x");
}

TEST_F(DbSession, OracleErrorsCarryCodeTextAndDetail) {
  // Key 1 has to exist already, so that the first case and the second INSERT further down collide
  // with it.
  s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA) VALUES (1)");
  struct Case {
    const char* sql;
    int code;
  } cases[] = {
      {"INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA) VALUES (1)", 1},
      {"INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA) VALUES (NULL)", 1400},
      {"SELECT * FROM KORVA_MAT.NAO_EXISTE", 942},
      {"SELECT NAO_EXISTE FROM DUAL", 904},
      {"SELECT KORVA.PKG_NADA.NAO_REGISTRADA(1) FROM DUAL", 904},
      {"SELECT * FROM T START WITH X = 1 CONNECT BY PRIOR X = Y", 3001},
  };
  // Each statement is tried on its own, so one that wrongly succeeds is reported and the rest
  // still run. The error also carries the SQL exactly as the caller wrote it, not the text the
  // engine was given.
  for (auto& c : cases) {
    try {
      s.execute(c.sql);
      ADD_FAILURE() << c.sql;
    } catch (const db::Error& e) {
      EXPECT_EQ(e.oracleCode(), c.code) << c.sql << ": " << e.what();
      EXPECT_EQ(e.sql(), c.sql);
    }
  }
  // The message names the table and key column, as the key has no constraint name of its own. The
  // engine's own wording is kept apart in detail().
  try {
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA) VALUES (1)");
    ADD_FAILURE() << "a second key 1 was stored";
  } catch (const db::Error& e) {
    EXPECT_STREQ(e.what(), "ORA-00001: unique constraint (KORVA_MAT.NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) violated");
    EXPECT_NE(e.detail().find("UNIQUE"), std::string::npos);
  }
  // The cases above already require this statement to fail; this block looks only at whether the
  // message names the function.
  try {
    s.execute("SELECT KORVA.PKG_NADA.NAO_REGISTRADA(1) FROM DUAL");
  } catch (const db::Error& e) {
    EXPECT_NE(std::string(e.what()).find("KORVA.PKG_NADA.NAO_REGISTRADA"), std::string::npos);
  }
}

// Supplier 1 is stored before the transaction and 2 inside it, so the rollback takes only 2.
// Supplier 3 is written inside it too, but through executeSurviving(), and must still be there
// afterwards.
TEST_F(DbSession, TransactionsAndSurvivingWrites) {
  s.execute("INSERT INTO KORVA_FIN.FORNECEDOR VALUES (1, 'antes')");
  s.startTransaction();
  EXPECT_TRUE(s.inTransaction());
  s.execute("INSERT INTO KORVA_FIN.FORNECEDOR VALUES (2, 'na transacao')");
  s.executeSurviving("INSERT INTO KORVA_FIN.FORNECEDOR VALUES (:C, :N)", {{"C", 3}, {"N", "log"}});
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_FIN.FORNECEDOR").asInt(), 3);  // read back, nothing committed
  s.rollback();
  EXPECT_FALSE(s.inTransaction());
  auto rs = s.query("SELECT CODIGO_FORNECEDOR FROM KORVA_FIN.FORNECEDOR ORDER BY 1");
  ASSERT_EQ(rs.rows.size(), 2u);
  EXPECT_EQ(rs.rows[0][0].asInt(), 1);
  EXPECT_EQ(rs.rows[1][0].asInt(), 3);
  // With no transaction open the write simply takes effect, leaving suppliers 1, 3 and 4.
  s.executeSurviving("INSERT INTO KORVA_FIN.FORNECEDOR VALUES (4, 'sem transacao')");
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_FIN.FORNECEDOR").asInt(), 3);
}

// Aliases match in any case. For an unknown alias findDatabase() returns null, while database()
// throws, so the caller of the second never has to test for null.
TEST_F(DbSession, DataBaseAliasFindsTheSession) {
  db::registerDatabase("Data_Base", s);
  EXPECT_EQ(db::findDatabase("DATA_BASE"), &s);
  EXPECT_EQ(&db::database("data_base"), &s);
  db::unregisterDatabase("data_base");
  EXPECT_EQ(db::findDatabase("Data_Base"), nullptr);
  EXPECT_THROW(db::database("Data_Base"), db::Error);
  {
    // Registered but never unregistered: the end of the block destroys the session, and the alias
    // must go with it or it would lead to a dead object.
    db::Session other(":memory:");
    db::registerDatabase("Data_Base", other);
  }
  EXPECT_EQ(db::findDatabase("Data_Base"), nullptr);  // a closed session is no longer found
}

// Names bind their parameters in any order, with or without the colon and in any case, on a new
// statement and on one the session takes up again where its last holder left its binds; a text
// prepared after another of the same length is not taken for it; a name the text lacks is ORA-01006.
TEST_F(DbSession, NamesBindTheirParametersInAnyOrderWhereverTheStatementComesFrom) {
  for (int i = 1; i <= 3; ++i)
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NUMERO_NOTA, CODIGO_FORNECEDOR) VALUES (:S, :N, :F)",
              {{"S", i}, {"N", 10 * i}, {"F", 100 * i}});
  // :NUMERO stands twice and one bind must fill both places. For i = 2 the binds are 20 and 200,
  // and the last condition asks for a key of at least 20 / 10 = 2. Swapped values would match no
  // row.
  const char* sql =
      "SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE NUMERO_NOTA = :NUMERO AND "
      "CODIGO_FORNECEDOR = :CODIGO AND SEQUENCIAL_NOTA_ENTRADA >= :NUMERO / 10";
  // The last entry repeats the first after others have bound in the opposite order, so positions
  // remembered from an earlier use of the text would show.
  const struct {
    const char* numero;
    const char* codigo;
    bool numeroFirst;
  } orders[] = {{"NUMERO", "CODIGO", true},   {"NUMERO", "CODIGO", false}, {":numero", ":Codigo", true},
                {":NUMERO", "codigo", false}, {"NUMERO", "CODIGO", true}};
  for (int i = 1; i <= 3; ++i)
    for (const auto& o : orders) {
      // Declared inside the loop so that each round gives the statement back with its values still
      // bound, and the next prepare() can take it up in that state.
      db::Statement st = s.prepare(sql);
      if (o.numeroFirst) st.bind(o.numero, 10 * i).bind(o.codigo, 100 * i);
      else st.bind(o.codigo, 100 * i).bind(o.numero, 10 * i);
      ASSERT_TRUE(st.next()) << o.numero << " " << i;
      EXPECT_EQ(st.value(0).asInt(), i) << o.numero;
      EXPECT_FALSE(st.next());
      // Texts of one length prepared in turn each run their own statement.
      EXPECT_EQ(s.scalar("SELECT 1 + :X FROM DUAL", {{"X", i}}).asInt(), 1 + i);
      // For i = 3 the two texts give 4 and 6. For i = 1 both give 2, so it is the later rounds
      // that tell them apart.
      EXPECT_EQ(s.scalar("SELECT 2 * :X FROM DUAL", {{"X", i}}).asInt(), 2 * i);
    }
  db::Statement st = s.prepare(sql);
  try {
    // NUMERO is accepted and the chain goes on to NUMERO_NOTA. That is a column in the text and
    // begins like a parameter, but no parameter has that name.
    st.bind("NUMERO", 10).bind("NUMERO_NOTA", 1);
    FAIL();
  } catch (const db::Error& e) {
    EXPECT_EQ(e.oracleCode(), 1006);
    EXPECT_NE(std::string(e.what()).find("bind variable does not exist: NUMERO_NOTA"), std::string::npos) << e.what();
  }
}

// prepare() itself must throw, before a row is asked for. T1 and T2 are not in the schema either,
// so the test asks only that the message quote the whole statement, and expects no particular
// code.
TEST_F(DbSession, BadStatementNamesItself) {
  const char* sql = "SELECT A.X FROM T1 A, T2 B WHERE A.K = B.K(+) OR A.Z = 1";
  try {
    s.prepare(sql);
    FAIL();
  } catch (const db::Error& e) {
    EXPECT_NE(std::string(e.what()).find(sql), std::string::npos) << e.what();
  }
}

}  // namespace

namespace {

// Statements taken from the session's cache and statements kept by their holder both follow DDL.
TEST_F(DbSession, ColumnsFollowASchemaChangeAndKeptStatementsKnowTheyAreStale) {
  // The star makes the column list depend on the table as it stands when the statement is
  // prepared.
  const char* sql = "SELECT * FROM KORVA_FIN.FORNECEDOR";
  db::Statement kept = s.prepare(sql);
  // The table is empty, so this reads the statement to its end; it holds no open read when the
  // table is dropped below.
  EXPECT_FALSE(kept.next());
  EXPECT_TRUE(kept.current());
  {
    // Ends with the block, so a statement with two columns is left with the session before the
    // table changes.
    db::Statement st = s.prepare(sql);
    EXPECT_EQ(st.columnCount(), 2);
  }
  s.execute("DROP TABLE KORVA_FIN.FORNECEDOR");
  EXPECT_FALSE(kept.current());
  db::applyDdl(s, "CREATE TABLE KORVA_FIN.FORNECEDOR (CODIGO_FORNECEDOR NUMBER(10), NOME VARCHAR2(60), UF VARCHAR2(2))");
  s.execute("INSERT INTO KORVA_FIN.FORNECEDOR VALUES (1, 'FRIGORIFICO', 'MS')");
  // The text is the same as before the change, so a kept statement reused as it was would still
  // report two columns and miss UF.
  db::Statement st = s.prepare(sql);
  ASSERT_EQ(st.columnCount(), 3);
  EXPECT_EQ(st.columns()[2].name, "UF");
  EXPECT_EQ(st.columns()[2].declaredType, "VARCHAR2(2)");
  ASSERT_TRUE(st.next());
  EXPECT_EQ(st.value("UF").asString(), "MS");

  // A statement may outlive its session; it is then no longer current.
  auto other = std::make_unique<db::Session>(":memory:");
  // It is stepped onto a row and left there, so the session closes while the statement is still in
  // the middle of its run.
  db::Statement orphan = other->prepare("SELECT 1 FROM DUAL");
  ASSERT_TRUE(orphan.next());
  EXPECT_TRUE(orphan.current());
  other.reset();
  // The statement must answer this without reaching into the destroyed session; its own destructor
  // runs later still, at the end of the test.
  EXPECT_FALSE(orphan.current());
}

}  // namespace
