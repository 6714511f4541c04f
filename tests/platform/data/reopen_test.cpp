// Re-opening a query runs the statement and field layout kept from the last open of the same text;
// these tests pin what must still follow a change of text, parameters, schema or session.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QueryFixture.h"
#include "platform/data/Errors.h"
#include "platform/data/Query.h"
#include "platform/data/StatementWatch.h"
#include "platform/db/Ddl.h"
#include "platform/db/Error.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace {

// Two data columns, an expression column and the key in a fixed order, so fields 0 to 3 come from
// the text and a calculated field lands at index 4.
const char* kNotas =
    "SELECT SEQUENCIAL_NOTA_ENTRADA, VALOR_TOTAL, SITUACAO, VALOR_TOTAL * 2 DOBRO FROM KORVA_MAT.NOTA_ENTRADA "
    "WHERE SITUACAO = :SITUACAO ORDER BY 1";

// Screens hold pointers to fields and set formats, masks and handlers on them. This test opens the
// query again in several ways and requires the same objects with the same settings each time.
TEST_F(DataQueryFixture, ReopenKeepsTheFieldObjectsAndWhatScreensSetOnThem) {
  data::Query q("Q_Notas");
  q.SQL().SetText(kNotas);
  q.CachedUpdates = true;
  // A calculated field has no column in the result; OnCalcFields fills it for each row, so it must
  // survive a kept layout as well.
  q.AddField("METADE", data::FieldType::Float, 0, data::FieldKind::Calculated);
  q.OnCalcFields = [](data::DataSet& d) {
    d.FieldByName("METADE").SetAsFloat(d.FieldByName("VALOR_TOTAL").AsFloat() / 2);
  };
  q.ParamByName("SITUACAO").SetAsString("P");
  q.Open();
  data::Field* valor = &q.FieldByName("VALOR_TOTAL");
  data::Field* dobro = &q.FieldByName("DOBRO");
  valor->DisplayFormat = "###,##0.00";
  valor->DisplayLabel = "Valor";
  dobro->EditMask = "999;0;_";
  int changes = 0;
  // Counts calls to the handler, to show at the end that it is still attached and that loading
  // rows does not trigger it.
  valor->OnChange = [&changes](data::Field&) { ++changes; };

  // Same text, other value; then a text changed and set back, which lays the fields out again.
  for (const char* situacao : {"F", "P"}) {
    q.Close();
    q.ParamByName("SITUACAO").SetAsString(situacao);
    q.Open();
    ASSERT_EQ(&q.FieldByName("VALOR_TOTAL"), valor);
    ASSERT_EQ(&q.FieldByName("DOBRO"), dobro);
    EXPECT_EQ(q.FieldCount(), 5);
    EXPECT_EQ(q.Fields(4).FieldName(), "METADE");
  }
  EXPECT_EQ(q.RecordCount(), 2);
  // The format is written with a comma for thousands and a point for decimals but is shown in the
  // local manner, so 150.5 appears as 150,50.
  EXPECT_EQ(valor->DisplayText(), "150,50");
  EXPECT_EQ(valor->GetDisplayLabel(), "Valor");
  EXPECT_EQ(dobro->EditMask, "999;0;_");
  // On the first note 150.50 doubled is 301 and halved is 75.25, so both the expression and the
  // calculated field belong to the current row.
  EXPECT_DOUBLE_EQ(dobro->AsFloat(), 301);
  EXPECT_DOUBLE_EQ(q.FieldByName("METADE").AsFloat(), 75.25);
  EXPECT_STREQ(dobro->ClassName(), "TFloatField");

  // One trailing blank is enough to make it another text. Going there and back forces the fields
  // to be laid out twice without changing any column.
  q.SQL().SetText(std::string(kNotas) + " ");
  q.ParamByName("SITUACAO").SetAsString("P");
  q.Open();
  q.SQL().SetText(kNotas);
  q.ParamByName("SITUACAO").SetAsString("P");
  q.Open();
  EXPECT_EQ(&q.FieldByName("VALOR_TOTAL"), valor);
  EXPECT_EQ(valor->DisplayText(), "150,50");

  q.Edit();
  valor->SetAsFloat(1);
  q.Cancel();
  // Only the assignment counts. The opens before it and the Cancel after it must not call
  // OnChange.
  EXPECT_EQ(changes, 1);
}

// Moves between two texts that share one parameter: the shared value is carried over by name, and
// a parameter that is not in the new text is gone.
TEST_F(DataQueryFixture, ATextChangeReadsItsParametersAndColumnsAgain) {
  data::Query q("Q_Notas");
  q.SQL().SetText("SELECT NUMERO_NOTA FROM KORVA_MAT.NOTA_ENTRADA WHERE SITUACAO = :SITUACAO AND VALOR_TOTAL > :VALOR");
  q.ParamByName("SITUACAO").SetAsString("P");
  q.ParamByName("VALOR").SetAsFloat(100);
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);

  q.SQL().SetText("SELECT NUMERO_NOTA, SERIE FROM KORVA_MAT.NOTA_ENTRADA WHERE SITUACAO = :SITUACAO AND SERIE = :SERIE");
  EXPECT_FALSE(q.Active());
  ASSERT_EQ(q.ParamCount(), 2);
  EXPECT_EQ(q.ParamByName("SITUACAO").AsString(), "P");
  EXPECT_THROW(q.ParamByName("VALOR"), data::DataError);
  q.ParamByName("SERIE").SetAsString("2");
  q.Open();
  EXPECT_EQ(q.FieldCount(), 2);
  // Only note 102 has both 'P' and series 2, so the count also shows that the carried value and
  // the new one were both bound.
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("NUMERO_NOTA").AsInteger(), 102);

  // Back to the first text: its kept layout and statement serve again, VALOR starts without a value.
  q.SQL().SetText("SELECT NUMERO_NOTA FROM KORVA_MAT.NOTA_ENTRADA WHERE SITUACAO = :SITUACAO AND VALOR_TOTAL > :VALOR");
  EXPECT_TRUE(q.ParamByName("VALOR").IsNull());
  // With the limit at 0 both notes with 'P' appear. A value of 100 left from the first open would
  // have given one.
  q.ParamByName("VALOR").SetAsFloat(0);
  q.Open();
  EXPECT_EQ(q.FieldCount(), 1);
  EXPECT_EQ(q.RecordCount(), 2);
  // SERIE belongs to the other text only, so its field must not linger once the first layout is
  // back.
  EXPECT_EQ(q.FindField("SERIE"), nullptr);

  // A text that fails fails the same way every time.
  q.SQL().SetText("SELECT * FROM KORVA_MAT.NAO_EXISTE");
  std::string first, second;
  // If Open did not throw, the string would stay empty and the search for the error code below
  // would fail, so no separate check is needed.
  try { q.Open(); } catch (const db::Error& e) { first = e.what(); }
  try { q.Open(); } catch (const db::Error& e) { second = e.what(); }
  EXPECT_NE(first.find("ORA-00942"), std::string::npos) << first;
  EXPECT_EQ(first, second);
  EXPECT_FALSE(q.Active());
}

// A screen switching its query between two searches: each text back reads its own rows through the
// statement its last open prepared, the fields stay, and a schema change between is still followed.
TEST_F(DataQueryFixture, SwitchingBetweenTextsTakesEachTextsStatementBack) {
  // The same columns in the opposite order: the first row tells which statement ran, note 1 for
  // ascending and note 3 for descending.
  const std::string crescente = kNotas;
  const std::string decrescente = std::string(kNotas) + " DESC";
  std::vector<std::string> told;
  // The observer collects the texts reported for the queries; the counts below tie those reports
  // to new statements and not to every open. The previous observer is kept so that it can be put
  // back.
  auto antes = data::watch::setObserver([&told](const data::Query&, const std::string& sql) { told.push_back(sql); });
  data::Query q("Q_Notas");
  data::Field* valor = nullptr;
  // Three rounds over two texts make six opens, but only the first open of each text may be
  // reported.
  for (int volta = 0; volta < 3; ++volta)
    for (const std::string* texto : {&crescente, &decrescente}) {
      q.SQL().SetText(*texto);
      q.ParamByName("SITUACAO").SetAsString("P");
      q.Open();
      ASSERT_EQ(q.RecordCount(), 2);
      EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsInteger(), texto == &crescente ? 1 : 3);
      if (!valor) valor = &q.FieldByName("VALOR_TOTAL");
      EXPECT_EQ(&q.FieldByName("VALOR_TOTAL"), valor);
    }
  EXPECT_EQ(told.size(), 2u);

  // This table has nothing to do with the query, yet any change of schema makes the kept
  // statements outdated, so each text is reported once more and the total goes from 2 to 4.
  session->execute("CREATE TABLE KORVA_MAT.OUTRA (CODIGO NUMBER(10))");
  session->execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = VALOR_TOTAL + 1");
  for (const std::string* texto : {&crescente, &decrescente}) {
    q.SQL().SetText(*texto);
    q.ParamByName("SITUACAO").SetAsString("P");
    q.Open();
    // Note 1 goes from 150.5 to 151.5 and note 3 from 99.9 to 100.9, which shows that the rows
    // were read again after the update.
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_TOTAL").AsFloat(), texto == &crescente ? 151.5 : 100.9);
  }
  EXPECT_EQ(told.size(), 4u);
  // Must happen before the test ends, because the observer writes into the local list told.
  data::watch::setObserver(antes);
}

// Drops the table and creates it again with other columns, twice and by two different routes. An
// unchanged query text must not bring back the old layout.
TEST_F(DataQueryFixture, DdlBetweenOpensGivesTheNewColumns) {
  data::Query q("Q_Material");
  q.SQL().SetText("SELECT * FROM KORVA_MAT.MATERIAL ORDER BY 1");
  q.Open();
  ASSERT_EQ(q.FieldCount(), 2);
  data::Field* codigo = &q.FieldByName("CODIGO_MATERIAL");
  // Closed before the drop, since a statement still standing on a row would lock the table.
  q.Close();

  // Through a statement of the session, then through the schema loader.
  session->execute("DROP TABLE KORVA_MAT.MATERIAL");
  // CODIGO_MATERIAL turns from a number into a text and a third column is added, so both the type
  // and the count have to change.
  session->execute(
      "CREATE TABLE KORVA_MAT.MATERIAL (CODIGO_MATERIAL VARCHAR2(6) PRIMARY KEY, NOME_MATERIAL VARCHAR2(60), "
      "PESO NUMBER(15,3))");
  session->execute("INSERT INTO KORVA_MAT.MATERIAL VALUES ('A1', 'PREGO', 0.5)");
  q.Open();
  ASSERT_EQ(q.FieldCount(), 3);
  EXPECT_EQ(&q.FieldByName("CODIGO_MATERIAL"), codigo);  // the field object stays, with the new type
  EXPECT_STREQ(codigo->ClassName(), "TStringField");
  EXPECT_EQ(codigo->AsString(), "A1");
  EXPECT_DOUBLE_EQ(q.FieldByName("PESO").AsFloat(), 0.5);
  q.Close();

  session->execute("DROP TABLE KORVA_MAT.MATERIAL");
  // The second route goes through the schema loader, which must make kept layouts outdated just as
  // a plain execute does.
  db::applyDdl(*session, "CREATE TABLE KORVA_MAT.MATERIAL (CODIGO_MATERIAL NUMBER(10) PRIMARY KEY)");
  q.Open();
  EXPECT_EQ(q.FieldCount(), 1);
  EXPECT_TRUE(q.IsEmpty());
  // The pointer taken at the first open is still valid and the field's class has turned from
  // string back to float.
  EXPECT_STREQ(codigo->ClassName(), "TFloatField");

  // Another query of the same text sees the same.
  data::Query other("Q_Outra");
  other.SQL().SetText("SELECT * FROM KORVA_MAT.MATERIAL ORDER BY 1");
  other.Open();
  EXPECT_EQ(other.FieldCount(), 1);
}

// The same text runs against two databases whose MATERIAL tables differ: two columns in the
// fixture's and three in the other. What is kept for one session must not serve the other.
TEST_F(DataQueryFixture, AnotherSessionGetsItsOwnStatementAndLayout) {
  auto outra = std::make_unique<db::Session>(":memory:");
  outra->execute("CREATE TABLE KORVA_MAT.MATERIAL (CODIGO_MATERIAL NUMBER(10), NOME_MATERIAL VARCHAR2(60), UNIDADE VARCHAR2(3))");
  outra->execute("INSERT INTO KORVA_MAT.MATERIAL VALUES (50, 'SAL', 'KG')");

  data::Query q("Q_Material");
  q.SQL().SetText("SELECT * FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL >= :CODIGO ORDER BY 1");
  // The limit of 0 lets every row through, so the counts tell the databases apart: two rows in one
  // and one in the other.
  q.ParamByName("CODIGO").SetAsInteger(0);
  q.Open();
  EXPECT_EQ(q.FieldCount(), 2);
  EXPECT_EQ(q.RecordCount(), 2);
  q.Close();

  q.SetSession(outra.get());
  q.Open();
  EXPECT_EQ(q.FieldCount(), 3);
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("UNIDADE").AsString(), "KG");
  q.Close();

  // The name the query binds to now stands for the other database.
  q.SetSession(nullptr);
  db::registerDatabase("Data_Base", *outra);
  q.Open();
  EXPECT_EQ(q.FieldCount(), 3);
  q.Close();
  // Puts the fixture's session back under the name before the other one is destroyed; otherwise
  // the name would point to a session that is gone.
  db::registerDatabase("Data_Base", *session);

  // A query may outlive the session its kept statement came from.
  q.SetSession(outra.get());
  q.Open();
  q.Close();
  // The query still keeps a statement prepared on this session. Destroying the session first and
  // then opening on another must not touch that statement.
  outra.reset();
  q.SetSession(session.get());
  q.Open();
  EXPECT_EQ(q.FieldCount(), 2);
}

TEST_F(DataQueryFixture, AFailedOpenLeavesNoStatementOnARow) {
  data::Query q("Q_Notas");
  q.SQL().SetText("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA");
  // Declares a data field that the result does not have. The text itself is valid, so it is the
  // match of fields to columns that fails.
  q.AddField("NAO_EXISTE", data::FieldType::String, 10);
  EXPECT_THROW(q.Open(), data::DataError);
  // A statement left on a row would lock the table against being dropped.
  EXPECT_NO_THROW(session->execute("DROP TABLE KORVA_MAT.NOTA_ENTRADA"));
}

// A repeated run may use the statement again, but each run must bind the current parameter values
// and report its own result or error.
TEST_F(DataQueryFixture, RepeatedExecSqlBindsEachRunAnew) {
  data::Query ins("Q_Insere");
  ins.SQL().SetText("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME_MATERIAL) VALUES (:CODIGO, :NOME)");
  for (int codigo : {20, 21}) {
    ins.ParamByName("CODIGO").SetAsInteger(codigo);
    ins.ParamByName("NOME").SetAsString("ITEM " + std::to_string(codigo));
    ins.ExecSQL();
    EXPECT_EQ(ins.RowsAffected(), 1);
  }
  // Clear makes the parameter NULL. Row 22 must then hold NULL and not the ITEM 21 bound in the
  // run before.
  ins.ParamByName("NOME").Clear();
  ins.ParamByName("CODIGO").SetAsInteger(22);
  ins.ExecSQL();
  EXPECT_EQ(Text("SELECT NOME_MATERIAL FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = 21"), "ITEM 21");
  EXPECT_TRUE(session->scalar("SELECT NOME_MATERIAL FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = 22").isNull());
  // Code 20 is already in the table, so this insert breaks the unique key. The second attempt
  // shows that a failed run does not spoil the statement for the next.
  ins.ParamByName("CODIGO").SetAsInteger(20);
  EXPECT_THROW(ins.ExecSQL(), db::Error);  // unique key, reported every time
  EXPECT_THROW(ins.ExecSQL(), db::Error);

  db::Routines::global().addFunction("KORVA_FIN.PKG_TESTE_REABRE.DOBRO", {db::in("P_VALOR")},
                                     [](db::Session&, std::vector<db::Value>& args) {
                                       return db::Value::real(args[0].asDouble() * 2);
                                     });
  data::Query blk("Q_Bloco");
  blk.SQL().SetText("BEGIN :DOBRO := KORVA_FIN.PKG_TESTE_REABRE.DOBRO(:VALOR); END;");
  // The doubled results are 3 and 8, so a value left over from the first run would be noticed in
  // the second.
  for (double v : {1.5, 4.0}) {
    blk.ParamByName("VALOR").SetAsFloat(v);
    blk.ExecSQL();
    EXPECT_DOUBLE_EQ(blk.ParamByName("DOBRO").AsFloat(), v * 2);
  }
}

TEST_F(DataQueryFixture, AFieldDeclaredBetweenOpensOfOneTextIsLaidOutAgain) {
  data::Query q("Q_Notas");
  q.SQL().SetText(kNotas);
  q.ParamByName("SITUACAO").SetAsString("P");
  q.Open();
  data::Field* valor = &q.FieldByName("VALOR_TOTAL");
  q.Close();
  // The text is unchanged but the set of declared fields is not, so the layout kept from the first
  // open no longer fits and has to be built again.
  q.AddField("METADE", data::FieldType::Float, 0, data::FieldKind::Calculated);
  q.Open();
  EXPECT_EQ(&q.FieldByName("VALOR_TOTAL"), valor);
  EXPECT_EQ(q.FieldCount(), 5);
  EXPECT_EQ(q.Fields(4).FieldName(), "METADE");
  q.Close();
  // A data field the result does not have fails the open, as on a first open of the text.
  q.AddField("NAO_EXISTE", data::FieldType::String, 10);
  // Caught by hand and not with EXPECT_THROW, because the message has to name the missing field.
  try {
    q.Open();
    ADD_FAILURE() << "opened without its declared field";
  } catch (const data::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("Campo 'NAO_EXISTE' não encontrado"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(q.Active());
}

// A column the text does not type takes its type from each open's values, whatever the last open's
// values made of the same field.
TEST_F(DataQueryFixture, AColumnTypedByItsValuesFollowsEachOpen) {
  data::Query q("Q_Valor");
  // The DECODE returns texts and numbers depending on :K, so nothing in the text settles the type
  // of X. Key 4 has no branch and gives NULL.
  q.SQL().SetText(
      "SELECT SEQUENCIAL_NOTA_ENTRADA, (SELECT MAX(V) FROM (SELECT DECODE(:K, 1, 'ABC', 2, 7, 3, 2.5, 5, 'ABCDEF') V "
      "FROM DUAL)) X FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
  struct Case {
    int key;
    const char* text;
    data::FieldType type;
    int size;
    data::VarType stored;
  };
  // The order matters, since each open must forget what the last one decided: text to number,
  // number to NULL, NULL to a longer text. Key 2 comes again at the end, right after a text. With
  // NULL there is no value to judge by, and the field falls back to a string of 255.
  const Case cases[] = {
      {1, "ABC", data::FieldType::String, 3, data::VarType::String},
      {2, "7", data::FieldType::Float, 0, data::VarType::Float},
      {3, "2,5", data::FieldType::Float, 0, data::VarType::Float},
      {4, "", data::FieldType::String, 255, data::VarType::Null},
      {5, "ABCDEF", data::FieldType::String, 6, data::VarType::String},
      {2, "7", data::FieldType::Float, 0, data::VarType::Float},
  };
  // Taken at the first open and compared afterwards: the type and size change on this one object,
  // so a pointer held elsewhere stays good.
  data::Field* x = nullptr;
  for (const Case& c : cases) {
    q.Close();
    q.ParamByName("K").SetAsInteger(c.key);
    q.Open();
    if (!x) x = &q.FieldByName("X");
    ASSERT_EQ(&q.FieldByName("X"), x);
    EXPECT_EQ(x->DataType(), c.type) << c.key;
    EXPECT_EQ(x->Size(), c.size) << c.key;
    // Checks the stored value as well as its text. A number kept as the string "7" would pass the
    // AsString check alone.
    EXPECT_EQ(x->Value().Type(), c.stored) << c.key;
    EXPECT_EQ(x->AsString(), c.text) << c.key;
  }
}

}  // namespace
