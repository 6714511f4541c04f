/*
 * Exercises the dataset layer against a real database session: queries, cached updates,
 * parameters, field typing, master-detail, blobs and stored routines. The fixture supplies the
 * session and two helpers, Scalar and Text, that read the tables directly, so a test can compare
 * what a query holds in its cache with what the database holds. Cached edits go from Post into the
 * cache, from ApplyUpdates into the tables through the update object's statements, and leave the
 * pending state only at CommitUpdates or CancelUpdates. Expected values rest on the rows the
 * fixture loads, three invoice headers with keys 1 to 3, so a change to those rows breaks counts
 * and positions here. Several tests run a table of cases through one loop and name the case in the
 * failure message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "QueryFixture.h"
#include "platform/data/DataSource.h"
#include "platform/data/DbValues.h"
#include "platform/data/Query.h"
#include "platform/data/StoredProc.h"
#include "platform/data/Strings.h"
#include "platform/db/Routines.h"

namespace {

using data::Variant;

// The record screens' protocol: a cached query over the invoice header with its update object.
class DataQueryCached : public DataQueryFixture {
 protected:
  // The base set-up runs first because the session and tables must exist before Open. In the
  // update texts a plain :NAME binds the field's current value and :OLD_NAME the value from before
  // the edit. The modify text therefore finds the row by its old key even when it also writes a
  // new one.
  void SetUp() override {
    DataQueryFixture::SetUp();
    upd.InsertSQL.Add("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NUMERO_NOTA, SITUACAO, VALOR_TOTAL)");
    upd.InsertSQL.Add("VALUES (:SEQUENCIAL_NOTA_ENTRADA, :NUMERO_NOTA, :SITUACAO, :VALOR_TOTAL)");
    upd.ModifySQL.Add("UPDATE KORVA_MAT.NOTA_ENTRADA SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA,");
    upd.ModifySQL.Add(" SITUACAO = :SITUACAO, VALOR_TOTAL = :VALOR_TOTAL");
    upd.ModifySQL.Add("WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA");
    upd.DeleteSQL.Add("DELETE KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA");
    q.SQL().Add("/*PRG #1753*/ SELECT * FROM KORVA_MAT.NOTA_ENTRADA");
    // The order makes positions predictable: First is note 1, and RecNo equals the key as long as
    // the rows are the fixture's own.
    q.SQL().Add("ORDER BY SEQUENCIAL_NOTA_ENTRADA");
    q.CachedUpdates = true;
    q.UpdateObject = &upd;
    q.Open();
  }
  // Declared before q, so it is destroyed after it; q keeps a pointer to this object.
  data::UpdateSQL upd{"UPD_Nota_Entrada"};
  data::Query q{"Q_Nota_Entrada"};
};

// Follows one new row through the whole protocol: Post puts it in the cache, ApplyUpdates writes
// it inside the caller's transaction, and CommitUpdates marks the cache as settled.
TEST_F(DataQueryCached, InsertIsCachedUntilApplied) {
  q.Insert();
  q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetAsInteger(4);
  q.FieldByName("NUMERO_NOTA").SetAsInteger(103);
  q.FieldByName("SITUACAO").SetAsString("A");
  q.FieldByName("VALOR_TOTAL").SetAsFloat(12.34);
  q.Post();
  // Scalar reads the table and not the cache, so the count is still 3 although the row is already
  // posted.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA"), 3);
  EXPECT_TRUE(q.UpdatesPending());
  // The transaction belongs to the caller. CommitUpdates comes after the database commit, so a
  // failed commit would leave the changes pending for another attempt.
  session->startTransaction();
  q.ApplyUpdates();
  session->commit();
  q.CommitUpdates();
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(Scalar("SELECT VALOR_TOTAL FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 4"), 12.34);
  EXPECT_EQ(Text("SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE NUMERO_NOTA = 103"), "A");
}

// Changes the key itself, the case where old and new values must not be mixed up. The first round
// is cancelled and the second is applied.
TEST_F(DataQueryCached, ModifyUsesTheOldKeyAndCancelRestores) {
  ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", 2));
  q.Edit();
  q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetAsInteger(20);
  q.FieldByName("SITUACAO").SetAsString("C");
  q.Post();
  // After Post the field holds 20 but OldValue still gives 2, and that old value is what
  // :OLD_SEQUENCIAL_NOTA_ENTRADA has to bind.
  EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").OldValue().AsInteger(), 2);
  EXPECT_EQ(Text("SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2"), "F");
  q.CancelUpdates();
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsInteger(), 2);
  EXPECT_EQ(q.FieldByName("SITUACAO").AsString(), "F");

  // No second Locate is needed: the checks above show that the cursor is still on note 2 after
  // CancelUpdates.
  q.Edit();
  q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetAsInteger(20);
  q.FieldByName("SITUACAO").SetAsString("C");
  q.Post();
  q.ApplyUpdates();
  q.CommitUpdates();
  // The statement must have searched for key 2 and written 20. Had it searched for the new key, no
  // row would have matched and ApplyUpdates would have thrown.
  EXPECT_EQ(Text("SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 20"), "C");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2"), 0);
}

// A cached delete hides the row from the query at once, but the table loses it only in
// ApplyUpdates, and then only as far as the caller's transaction lasts.
TEST_F(DataQueryCached, DeleteAndRollbackOfTheCallersTransaction) {
  q.First();
  q.Delete();
  EXPECT_EQ(q.RecordCount(), 2);
  session->startTransaction();
  q.ApplyUpdates();
  // Read through the same session, so the count sees the delete that is not committed yet.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA"), 2);
  session->rollback();  // the screen's save failed later: nothing is lost, the cache is still there
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA"), 3);
  // Without CommitUpdates the applied delete still counts as pending, which lets the caller either
  // apply it again or, as here, take it back.
  EXPECT_TRUE(q.UpdatesPending());
  q.CancelUpdates();
  EXPECT_EQ(q.RecordCount(), 3);
}

TEST_F(DataQueryCached, ApplyReportsARowThatIsGone) {
  q.First();
  q.Edit();
  q.FieldByName("SITUACAO").SetAsString("C");
  q.Post();
  // Removes the row behind the query's back, so the cached update finds nothing to change.
  session->execute("DELETE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
  // An update that touches no row is an error, not a success. The change stays pending, so the
  // user's edit is not lost.
  EXPECT_THROW(q.ApplyUpdates(), data::DataError);
  EXPECT_TRUE(q.UpdatesPending());
}

// Fixes the order of events around an insert and shows that an abort in BeforePost leaves the
// record open for editing with its values intact.
TEST_F(DataQueryCached, EventOrderAndAbortLeaveTheTableUntouched) {
  std::vector<std::string> log;
  // Captures name by value, because the parameter is gone by the time the returned handler runs;
  // log is shared by reference so that the handlers write into one list.
  auto rec = [&](const char* name) { return [&log, name](data::DataSet&) { log.push_back(name); }; };
  q.BeforeInsert = rec("BeforeInsert");
  // Defaults set here arrive after BeforeInsert and before AfterInsert, and they do not count as a
  // posted change.
  q.OnNewRecord = [&](data::DataSet& ds) {
    log.push_back("OnNewRecord");
    ds.FieldByName("SITUACAO").SetAsString("A");
  };
  q.AfterInsert = rec("AfterInsert");
  q.BeforePost = [&](data::DataSet&) {
    log.push_back("BeforePost");
    // Abort leaves by throwing EAbort, which passes through Post to the caller. AfterPost is
    // therefore missing from the expected log.
    data::Abort();
  };
  q.AfterPost = rec("AfterPost");
  q.Insert();
  q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetAsInteger(9);
  EXPECT_THROW(q.Post(), data::EAbort);
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost"}));
  // Still in Insert, with both the typed key 9 and the default 'A' in place, so the user can
  // correct the record and post again.
  EXPECT_EQ(q.State(), data::DataSetState::Insert);
  EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsInteger(), 9);
  EXPECT_EQ(q.FieldByName("SITUACAO").AsString(), "A");
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA"), 3);
}

TEST_F(DataQueryCached, RefreshThroughDualChangesOnlyTheCache) {
  // A row refreshed from the database by copying fields: the modify text is swapped for one that
  // touches nothing, so only the cached row changes.
  session->execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 777 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
  data::Query fresh("Q_Fresh");
  // The record's own select is wrapped so that the key condition can be added from outside without
  // touching the inner text.
  fresh.SQL().Add("SELECT * FROM ( SELECT * FROM KORVA_MAT.NOTA_ENTRADA ) WHERE SEQUENCIAL_NOTA_ENTRADA = :pChaveUnica");
  fresh.ParamByName("pChaveUnica").SetAsFloat(1);
  fresh.Open();
  ASSERT_FALSE(fresh.IsEmpty());
  // Kept so that the real modify text can be put back; any later save through this update object
  // needs it.
  std::string kept = upd.ModifySQL.Text();
  upd.ModifySQL.Clear();
  // A statement that changes nothing but still matches a row. ApplyUpdates reports an update that
  // finds no row as an error, so a condition that matches nothing would not do here.
  upd.ModifySQL.Add("UPDATE DUAL SET DUMMY = DUMMY");
  q.First();
  q.Edit();
  // Copies by position, which works because both queries select every column of the same table and
  // so have the same field order.
  for (int i = 0; i < fresh.FieldCount(); ++i) q.Fields(i).SetValue(fresh.Fields(i).Value());
  // Called while the record is still in Edit, without a Post of its own. The checks below expect
  // the copied values to be in the cache and nothing left pending.
  q.ApplyUpdates();
  q.CommitUpdates();
  upd.ModifySQL.SetText(kept);
  EXPECT_EQ(q.FieldByName("VALOR_TOTAL").AsFloat(), 777);
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(Text("SELECT DUMMY FROM DUAL"), "X");
}

// Aborts each listed operation from its Before event and checks that state, position, row count
// and edit buffer are as they were. The cases share one query, so each iteration has to leave it
// open and in Browse for the next.
TEST_F(DataQueryCached, AbortInAnyBeforeEventKeepsStateAndWritesNothing) {
  struct Case {
    const char* event;
    // Pointer to the handler member, so one loop can set and clear a different event for each
    // case.
    data::DataSetEvent data::DataSet::*member;
    std::function<void(data::Query&)> action;
    data::DataSetState stateBefore;  // the state the action starts from (and keeps)
  } cases[] = {
      {"BeforeInsert", &data::DataSet::BeforeInsert, [](data::Query& q) { q.Insert(); }, data::DataSetState::Browse},
      {"BeforeEdit", &data::DataSet::BeforeEdit, [](data::Query& q) { q.Edit(); }, data::DataSetState::Browse},
      {"BeforeDelete", &data::DataSet::BeforeDelete, [](data::Query& q) { q.Delete(); }, data::DataSetState::Browse},
      {"BeforeScroll", &data::DataSet::BeforeScroll, [](data::Query& q) { q.Last(); }, data::DataSetState::Browse},
      {"BeforePost", &data::DataSet::BeforePost, [](data::Query& q) { q.Post(); }, data::DataSetState::Edit},
      {"BeforeCancel", &data::DataSet::BeforeCancel, [](data::Query& q) { q.Cancel(); }, data::DataSetState::Edit},
      {"BeforeClose", &data::DataSet::BeforeClose, [](data::Query& q) { q.Close(); }, data::DataSetState::Browse},
  };
  for (const auto& c : cases) {
    q.First();
    if (c.stateBefore == data::DataSetState::Edit) {
      // Post and Cancel need an edit in progress. The 'Z' is a mark that must survive the abort in
      // the buffer and never reach the table.
      q.Edit();
      q.FieldByName("SITUACAO").SetAsString("Z");
    }
    // Installed only after First and Edit; set earlier, the BeforeScroll handler, for one, could
    // abort the preparation instead of the action under test.
    q.*(c.member) = [](data::DataSet&) { data::Abort(); };
    EXPECT_THROW(c.action(q), data::EAbort) << c.event;
    // Cleared before the clean-up below, since a BeforeCancel handler still in place would abort
    // that Cancel too.
    q.*(c.member) = nullptr;
    EXPECT_EQ(q.State(), c.stateBefore) << c.event;
    // For the BeforeScroll case this is the real check: Last was aborted, so the cursor must still
    // be on row 1.
    EXPECT_EQ(q.RecNo(), 1) << c.event;
    EXPECT_EQ(q.RecordCount(), 3) << c.event;
    EXPECT_FALSE(q.UpdatesPending()) << c.event;
    if (c.stateBefore == data::DataSetState::Edit) {
      EXPECT_EQ(q.FieldByName("SITUACAO").AsString(), "Z") << c.event;
      // Drops the 'Z' and returns to Browse, so that the next case starts from the same point.
      q.Cancel();
    }
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SITUACAO = 'Z'"), 0);
  q.Close();
  // BeforeOpen is tested apart from the loop because it needs a closed query, while the other
  // cases need an open one.
  q.BeforeOpen = [](data::DataSet&) { data::Abort(); };
  EXPECT_THROW(q.Open(), data::EAbort);
  EXPECT_FALSE(q.Active());
}

// A holder that saw a list's lines compares the version instead: every change must give a number
// that neither this list nor any other ever had.
TEST(DataStrings, EveryChangeGivesTheListAVersionNoListHadBefore) {
  data::Strings a, b;
  EXPECT_EQ(a.Version(), 0u);
  // Starts with 0, the version of a list nobody has touched, so no change may hand out 0 again.
  std::vector<std::uint64_t> seen{0};
  // Two lists are changed in turn, with equal contents along the way. Assign gives b the lines of
  // a but must not give it a's version, and setting the same text twice must still count as two
  // changes.
  const std::vector<std::function<void()>> changes = {
      [&] { a.Add("SELECT 1"); },    [&] { b.Add("SELECT 1"); },       [&] { a.Insert(0, "--"); },
      [&] { a.Set(1, "SELECT 2"); }, [&] { a.Delete(0); },              [&] { b.Assign(a); },
      [&] { a.SetText("X\nY"); },   [&] { a.SetText("X\nY"); },        [&] { a.Clear(); }};
  for (size_t i = 0; i < changes.size(); ++i) {
    const std::uint64_t before[] = {a.Version(), b.Version()};
    changes[i]();
    const std::uint64_t after[] = {a.Version(), b.Version()};
    for (int k = 0; k < 2; ++k) {
      if (after[k] == before[k]) continue;
      EXPECT_EQ(std::count(seen.begin(), seen.end(), after[k]), 0) << "change " << i;
      seen.push_back(after[k]);
    }
  }
  // Nine changes and the initial 0 make 10 numbers. A change that went unnoticed would leave the
  // total short.
  EXPECT_EQ(seen.size(), changes.size() + 1);
  const std::uint64_t cleared = a.Version();
  a.Clear();  // already empty: nothing changes
  EXPECT_EQ(a.Version(), cleared);
}

// Fixes how parameters are found in a text: names are matched without regard to case, and colons
// inside quotes or comments are left alone.
TEST(DataQueryParams, NamesPositionsAndLiteralColons) {
  struct Case {
    const char* sql;
    std::vector<std::string> names;
    // The text expected after parsing, or null when the case checks only the names. In the third
    // case the doubled colon in A::B becomes one literal colon, while 'a::b' in quotes stays as
    // written.
    const char* text;
  } cases[] = {
      {"SELECT * FROM T WHERE A = :A AND B = :b AND C = :a", {"A", "b"}, nullptr},
      {"SELECT TO_CHAR(SYSDATE, 'HH24:MI:SS') FROM DUAL WHERE X = :X", {"X"}, nullptr},
      {"SELECT 'a::b', \"C:D\" FROM T WHERE A::B", {}, "SELECT 'a::b', \"C:D\" FROM T WHERE A:B"},
      {"/*CHAVE(R) AND N.SEQ = DECODE(::CHAVE,0,N.SEQ,::CHAVE) CHAVE(R)*/ WHERE 1 = :1", {"1"}, nullptr},
      {"/*CHAVE(I)*/ AND N.SEQ = :CHAVE /*CHAVE(F)*/", {"CHAVE"}, nullptr},
  };
  // In the first case :A and :a are one parameter under its first spelling, so the names are A and
  // b. In the fourth only the :1 after the comment counts.
  for (const auto& c : cases) {
    data::ParsedSql p = data::ParseSqlParams(c.sql);
    EXPECT_EQ(p.names, c.names) << c.sql;
    if (c.text) {
      EXPECT_EQ(p.text, c.text);
    }
  }
  // Block comments, line comments and white space together still make a text without a statement;
  // one statement after a comment is enough to change the answer.
  EXPECT_TRUE(data::IsOnlyComments(" /* inserido para permitir alterar */ \n-- nada\n"));
  EXPECT_FALSE(data::IsOnlyComments("/* x */ UPDATE DUAL SET DUMMY = DUMMY"));
}

TEST_F(DataQueryFixture, ParamsBindAndSqlChangeCloses) {
  data::Query q("Q_Notas");
  q.SQL().Add("SELECT NUMERO_NOTA, TO_CHAR(DATA_ENTRADA, 'HH24:MI:SS') HORA FROM KORVA_MAT.NOTA_ENTRADA");
  q.SQL().Add("WHERE SITUACAO = :Situacao AND VALOR_TOTAL > :valor ORDER BY NUMERO_NOTA");
  // The parameters come from the text as soon as it is set, so they can be counted and filled
  // before Open.
  ASSERT_EQ(q.ParamCount(), 2);
  q.ParamByName("SITUACAO").SetAsString("P");
  // Parameters are numbered from 0 in order of appearance, so index 1 is :valor. The colons in
  // 'HH24:MI:SS' do not add to the count.
  q.GetParams()[1].SetAsFloat(100);
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("numero_nota").AsInteger(), 100);
  EXPECT_EQ(q.FieldByName("HORA").AsString(), "00:00:00");
  // Changing a single line is enough to close the query and read the parameters again, because the
  // open rows no longer belong to the text.
  q.SQL().Set(1, "WHERE SITUACAO = :SITUACAO ORDER BY NUMERO_NOTA");
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(q.ParamCount(), 1);
  EXPECT_EQ(q.ParamByName("situacao").AsString(), "P");  // the value stays with the name
  q.Open();
  // The limit of 100 on the value had kept one of the two notes with 'P' out; without it both
  // appear.
  EXPECT_EQ(q.RecordCount(), 2);
  EXPECT_THROW(q.ParamByName("NAO_EXISTE"), data::DataError);
}

// A date column shown under a caption of its own still counts as a date inside the other columns'
// expressions: two dates give days (a number), a date plus days a date.
TEST_F(DataQueryFixture, ExpressionsOverADateShownUnderAnAliasTakeItsType) {
  data::Query q("Q_Atraso");
  // Dias takes its type from what DECODE returns, a difference of dates or 0, and not from the
  // SIGN it tests. Both results are numbers, so the field is a TFloatField.
  q.SQL().Add("SELECT N.DATA_ENTRADA \"Entrada\", TRUNC(SYSDATE) - N.DATA_ENTRADA \"Atraso\","
              " DECODE(SIGN(TRUNC(SYSDATE) - N.DATA_ENTRADA), 1, TRUNC(SYSDATE) - N.DATA_ENTRADA, 0) \"Dias\","
              " N.DATA_ENTRADA + 30 \"Vence\" FROM KORVA_MAT.NOTA_ENTRADA N");
  q.Open();
  ASSERT_FALSE(q.IsEmpty());
  EXPECT_STREQ(q.FieldByName("Entrada").ClassName(), "TDateTimeField");
  EXPECT_STREQ(q.FieldByName("Atraso").ClassName(), "TFloatField");
  EXPECT_STREQ(q.FieldByName("Dias").ClassName(), "TFloatField");
  EXPECT_STREQ(q.FieldByName("Vence").ClassName(), "TDateTimeField");
  // The serial counts days, so adding 30 to the date in SQL must show as exactly 30 more here.
  EXPECT_DOUBLE_EQ(q.FieldByName("Vence").AsDateTime().serial, q.FieldByName("Entrada").AsDateTime().serial + 30);
}

TEST_F(DataQueryFixture, FieldClassesFromDeclaredTypesAndExpressions) {
  struct Case {
    const char* column;
    const char* className;
    // Length in characters for string fields, 0 for the other classes. It comes from the
    // declaration, the pad width, the cast, the length of a literal or the format: 'DD/MM/YYYY'
    // gives 10.
    int size;
  } cases[] = {
      {"SEQUENCIAL_NOTA_ENTRADA", "TFloatField", 0},
      {"SERIE", "TStringField", 3},
      {"DATA_ENTRADA", "TDateTimeField", 0},
      {"OBSERVACAO", "TMemoField", 0},
      {"XML", "TBlobField", 0},
      {"CONECTOR", "TStringField", 2},
      {"CAMPO", "TStringField", 30},
      {"DOBRO", "TFloatField", 0},
      {"VENCIMENTO", "TDateTimeField", 0},
      {"NOME", "TStringField", 60},
      {"TEXTO", "TStringField", 4},
      {"QTD", "TFloatField", 0},
      {"DIA", "TStringField", 10},
  };
  const char* sql =
      "SELECT * FROM (SELECT N.*, rpad(' ',2) conector, RPAD(' ', 30) \"CAMPO\", N.VALOR_TOTAL * 2 DOBRO, "
      "N.DATA_ENTRADA + 30 VENCIMENTO, CAST(NULL AS VARCHAR2(60)) NOME, 'abcd' TEXTO, "
      "(SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA) QTD, "
      "TO_CHAR(N.DATA_ENTRADA, 'DD/MM/YYYY') DIA FROM KORVA_MAT.NOTA_ENTRADA N) X";
  // The second round returns no rows. The classes and sizes must be the same, which shows that
  // they come from declarations and expressions and not from the values read.
  for (const char* where : {"", " WHERE 1 = 0"}) {
    data::Query q("Q_Tipos");
    q.SQL().Add(std::string(sql) + where);
    q.Open();
    for (const auto& c : cases) {
      data::Field& f = q.FieldByName(c.column);
      EXPECT_STREQ(f.ClassName(), c.className) << c.column << where;
      EXPECT_EQ(f.Size(), c.size) << c.column << where;
    }
  }
}

// Columns declared INTEGER and columns no declaration types: each cell reads back as the database
// layer's own value reads it, rows of every kind (numbers, texts, NULL, an empty text) included.
TEST_F(DataQueryFixture, IntegerAndUntypedColumnsReadAsTheEngineHoldsThem) {
  // MISTO is declared without a type on purpose, so its cells may hold numbers and texts side by
  // side.
  session->execute("CREATE TABLE KORVA_MAT.CONTAGEM (ID INTEGER, QTD INTEGER, QUANDO DATE, MISTO)");
  session->execute("INSERT INTO KORVA_MAT.CONTAGEM VALUES (1, 7, 45000, 12)");
  session->execute("INSERT INTO KORVA_MAT.CONTAGEM VALUES (2, NULL, 45001.5, 'doze')");
  session->execute("INSERT INTO KORVA_MAT.CONTAGEM VALUES (3, 2.6, NULL, 1.25)");
  session->execute("INSERT INTO KORVA_MAT.CONTAGEM VALUES (4, -3, 45002, '')");
  session->execute("INSERT INTO KORVA_MAT.CONTAGEM VALUES (5, 0, 45003, NULL)");
  const char* sql = "SELECT ID, QTD, QUANDO, MISTO, MISTO || '' TEXTO FROM KORVA_MAT.CONTAGEM ORDER BY ID";
  data::Query q("Q_Contagem");
  q.SQL().Add(sql);
  q.Open();
  // The same text run directly on the session, as the reference. ORDER BY ID is what lets the two
  // be compared row by row.
  db::Statement st = session->prepare(sql);
  int rows = 0;
  for (q.First(); !q.Eof(); q.Next(), ++rows) {
    ASSERT_TRUE(st.next());
    for (int c = 0; c < q.FieldCount(); ++c) {
      const data::Field& f = q.Fields(c);
      SCOPED_TRACE(f.FieldName() + " row " + std::to_string(rows + 1));
      const db::Value v = st.value(c);
      // An empty text counts as NULL for the field, so both kinds of cell take this branch and
      // skip the comparison by type.
      if (v.isNull() || (v.type() == db::ValueType::Text && v.asString().empty())) {
        EXPECT_TRUE(f.IsNull());
        continue;
      }
      switch (f.DataType()) {
        // An integer field rounds instead of cutting off: a held value of 2.6 has to read as 3.
        case data::FieldType::Integer: EXPECT_EQ(f.AsInteger(), std::llround(v.asDouble())); break;
        case data::FieldType::DateTime: EXPECT_EQ(f.AsDateTime().serial, v.asDouble()); break;
        case data::FieldType::Float: EXPECT_EQ(f.AsFloat(), v.asDouble()); break;
        // The reference value goes through the same conversion as the field's own, so the
        // comparison does not depend on how a number is written as text.
        default: EXPECT_EQ(f.AsString(), data::FromDbValue(v).AsString()); break;
      }
    }
  }
  EXPECT_EQ(rows, 5);
  // The reference must be at its end too; otherwise the query would have dropped rows without any
  // comparison failing.
  EXPECT_FALSE(st.next());
  EXPECT_STREQ(q.FieldByName("ID").ClassName(), "TIntegerField");
  EXPECT_STREQ(q.FieldByName("QUANDO").ClassName(), "TDateTimeField");
  EXPECT_STREQ(q.FieldByName("MISTO").ClassName(), "TStringField");
  q.First();
  EXPECT_EQ(q.FieldByName("QTD").AsInteger(), 7);
  EXPECT_EQ(q.FieldByName("MISTO").AsString(), "12");
}

// A grid edited purely in memory: the query over DUAL supplies only columns, and the update texts
// hold nothing but comments, so ApplyUpdates succeeds without writing to a table.
TEST_F(DataQueryFixture, CachedQueryOverDualKeepsRowsOnlyInTheClient) {
  data::UpdateSQL upd("Upd_Criterio");
  upd.ModifySQL.Add("/* inserido para permitir alterar */");
  upd.InsertSQL.Add("/* inserido para permitir inserir */");
  upd.DeleteSQL.Add("/* inserido para permitir excluir */");
  data::Query q("Q_Criterio");
  // The condition 1 = 0 gives no rows but still defines the fields, with the pad widths as their
  // sizes: 40 for valor1.
  for (const char* line : {"select", "rpad(' ',2) conector,", "rpad(' ',30) campo,", "rpad(' ',15) operador,",
                           "rpad(' ',40) valor1,", "rpad(' ',40) valor2", "from dual where 1 = 0"})
    q.SQL().Add(line);
  q.CachedUpdates = true;
  q.UpdateObject = &upd;
  q.Open();
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(q.FieldByName("VALOR1").Size(), 40);
  q.Append();
  q.FieldByName("CONECTOR").SetAsString("E");
  q.FieldByName("CAMPO").SetAsString("SITUACAO");
  q.FieldByName("OPERADOR").SetAsString("IGUAL");
  q.Post();
  // Edits a row whose insert has not been applied yet. After ApplyUpdates it must still be one
  // row, with the later value in it.
  q.Edit();
  q.FieldByName("VALOR1").SetAsString("P");
  q.Post();
  q.ApplyUpdates();
  q.CommitUpdates();
  EXPECT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("VALOR1").AsString(), "P");
  // Leaves the delete without any text, unlike the comment it had before. A comment says that
  // nothing needs doing, while an empty list is treated as a missing statement.
  upd.DeleteSQL.Clear();
  q.Delete();
  EXPECT_THROW(q.ApplyUpdates(), data::DataError);  // no text at all is an error, not a silent loss
}

TEST_F(DataQueryFixture, LocateOverAJoinIsPartialAndCaseInsensitive) {
  data::Query q("Q_Item");
  q.SQL().Add("SELECT I.SEQUENCIAL_NOTA_ENTRADA, M.NOME_MATERIAL, I.QUANTIDADE FROM KORVA_MAT.ITEM_ENTRADA I,");
  q.SQL().Add("KORVA_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = I.CODIGO_MATERIAL ORDER BY I.SEQUENCIAL_ITEM_ENTRADA");
  q.Open();
  // Field names are separated by semicolons and the values follow in the same order. Note 1 is
  // found by its key, and "par" matches PARAFUSO as a beginning with case ignored.
  ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA;NOME_MATERIAL", {1, "par"}, data::loCaseInsensitive | data::loPartialKey));
  EXPECT_EQ(q.FieldByName("NOME_MATERIAL").AsString(), "PARAFUSO");
  EXPECT_EQ(q.FieldByName("QUANTIDADE").AsFloat(), 2);
  // The same search without loCaseInsensitive fails, since "par" and "PAR" then differ.
  EXPECT_FALSE(q.Locate("SEQUENCIAL_NOTA_ENTRADA;NOME_MATERIAL", {1, "par"}, data::loPartialKey));

  data::Query twice("Q_Dois");
  // Two columns with the same name must both be reachable through FieldByName, so the second one
  // gets the suffix _1.
  twice.SQL().Add("SELECT I.CODIGO_MATERIAL, M.CODIGO_MATERIAL FROM KORVA_MAT.ITEM_ENTRADA I, KORVA_MAT.MATERIAL M");
  twice.Open();
  EXPECT_EQ(twice.FieldNames(), (std::vector<std::string>{"CODIGO_MATERIAL", "CODIGO_MATERIAL_1"}));
}

// Next with nobody listening moves the cursor alone; with listeners it also scrolls and notifies.
// Either way the rows, RecNo, Eof and Bof step alike, and a Next past the last row stays on it.
TEST_F(DataQueryFixture, NextStepsAlikeWithAndWithoutListeners) {
  struct Step {
    int moved, recNo;
    bool eof, bof;
    long long key;
  };
  // Builds a new query on each call, so the run with a listener and the run without one start from
  // the same state.
  auto walk = [&](bool listened) {
    data::Query q("Q_Nota");
    q.SQL().Add("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA ORDER BY 1");
    int scrolls = 0;
    if (listened) q.AfterScroll = [&scrolls](data::DataSet&) { ++scrolls; };
    q.Open();
    std::vector<Step> steps;
    for (int i = 0; i < 4; ++i) {
      // MoveBy returns how many rows the cursor really moved: 1 for the first two calls, then 0
      // once it stands on row 3.
      const int moved = q.MoveBy(1);
      steps.push_back({moved, q.RecNo(), q.Eof(), q.Bof(), q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsInteger()});
    }
    q.First();
    q.Next();
    // Next gives no count, so 0 is entered for moved, and the last expected step carries the same
    // 0.
    steps.push_back({0, q.RecNo(), q.Eof(), q.Bof(), q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsInteger()});
    if (listened) {
      // One scroll for Open, four for the MoveBy calls, including the two that could not move, and
      // two for First and Next: 7 in all.
      EXPECT_EQ(scrolls, 1 + 4 + 2);
    }
    return steps;
  };
  // Reaching row 3 does not set Eof; only the attempt to go past it does. The last entry shows
  // that First and Next clear Eof again and land on row 2.
  const Step expected[] = {{1, 2, false, false, 2}, {1, 3, false, false, 3}, {0, 3, true, false, 3},
                           {0, 3, true, false, 3},  {0, 2, false, false, 2}};
  for (bool listened : {false, true}) {
    const std::vector<Step> steps = walk(listened);
    ASSERT_EQ(steps.size(), std::size(expected));
    for (size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].moved, expected[i].moved) << listened << " step " << i;
      EXPECT_EQ(steps[i].recNo, expected[i].recNo) << listened << " step " << i;
      EXPECT_EQ(steps[i].eof, expected[i].eof) << listened << " step " << i;
      EXPECT_EQ(steps[i].bof, expected[i].bof) << listened << " step " << i;
      EXPECT_EQ(steps[i].key, expected[i].key) << listened << " step " << i;
    }
  }
}

TEST_F(DataQueryFixture, FilterAndReopenKeepingTheBookmarkedRow) {
  data::Query q("Q_Nota");
  q.SQL().Add("SELECT SEQUENCIAL_NOTA_ENTRADA, SITUACAO FROM KORVA_MAT.NOTA_ENTRADA ORDER BY 1");
  q.Open();
  // The field name is given in another case and the text ends in a blank; neither may affect the
  // filter.
  q.SetFilter("Situacao = 'P' ");
  q.SetFiltered(true);
  EXPECT_EQ(q.RecordCount(), 2);
  for (q.First(); !q.Eof(); q.Next()) EXPECT_EQ(q.FieldByName("SITUACAO").AsString(), "P");
  q.Close();
  q.Open();  // the filter stays with the query
  EXPECT_EQ(q.RecordCount(), 2);
  q.SetFilter("");
  EXPECT_EQ(q.RecordCount(), 3);
  q.SetFiltered(false);

  ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", 3));
  // The bookmark has to stand for the row and not for its position, since the query is closed and
  // opened again before it is used.
  data::Bookmark b = q.GetBookmark();
  // Key 0 sorts before the others, so the row with key 3 moves from position 3 to 4.
  session->execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, SITUACAO) VALUES (0, 'A')");
  q.Close();
  q.Open();
  ASSERT_TRUE(q.BookmarkValid(b));
  q.GotoBookmark(b);
  EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsInteger(), 3);
  EXPECT_EQ(q.RecNo(), 4);
  session->execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'L' WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
  // From position 4 back to position 3, which is now note 2, the row just updated in the table.
  q.Prior();
  q.Refresh();
  EXPECT_EQ(q.FieldByName("SITUACAO").AsString(), "L");  // same row, values read again
  session->execute("DELETE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 3");
  q.Close();
  q.Open();
  // The bookmarked row was deleted, so after the new open the bookmark must be refused and not
  // point to a neighbour.
  EXPECT_FALSE(q.BookmarkValid(b));
}

TEST_F(DataQueryFixture, MasterDetailFollowsTheMasterRow) {
  data::Query master("Q_Nota");
  master.SQL().Add("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA ORDER BY 1");
  data::DataSource ds("DS_Nota", &master);
  data::Query detail("Q_Item");
  // The parameter bears the name of a master field, and that is how it gets its value from the
  // data source when none was set by hand.
  detail.SQL().Add("SELECT * FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
  detail.SetDataSource(&ds);
  master.Open();
  detail.Open();
  EXPECT_EQ(detail.RecordCount(), 2);
  // Moving the master is enough; the test never closes or opens the detail itself. The notes have
  // two items, none and one.
  master.Next();
  EXPECT_EQ(detail.RecordCount(), 0);
  master.Next();
  EXPECT_EQ(detail.RecordCount(), 1);
  EXPECT_EQ(detail.FieldByName("QUANTIDADE").AsFloat(), 7);
  detail.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsInteger(1);  // a value of its own wins
  detail.Close();
  // The master is still on note 3, which has one item. Two records therefore prove that the value
  // 1 set by hand was used.
  detail.Open();
  EXPECT_EQ(detail.RecordCount(), 2);
}

// Without cached updates or an update object, a live query writes on every Post and Delete,
// through statements it builds from its own fields.
TEST_F(DataQueryFixture, LiveQueryWritesGeneratedStatements) {
  data::Query q("Q_Live");
  q.SQL().Add("SELECT SEQUENCIAL_NOTA_ENTRADA, SITUACAO, VALOR_TOTAL FROM KORVA_MAT.NOTA_ENTRADA N ORDER BY 1");
  q.RequestLive = true;
  q.UpdateMode = data::UpdateWhere::WhereChanged;
  q.Open();
  // Marks the key for the generated WHERE. The field is reached after Open, when the layout of the
  // result exists.
  q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").InKey = true;
  q.Edit();
  q.FieldByName("SITUACAO").SetAsString("F");
  q.Post();
  EXPECT_EQ(Text("SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), "F");
  // The query still holds the old SITUACAO of note 2. The WHERE compares the changed field's old
  // value as well as the key, so it no longer matches the row.
  session->execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'X' WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
  q.Next();
  q.Edit();
  q.FieldByName("SITUACAO").SetAsString("C");
  EXPECT_THROW(q.Post(), data::DataError);  // someone changed the row: where-changed finds nothing
  EXPECT_EQ(q.State(), data::DataSetState::Edit);
  // The failed Post left the record in Edit, so it has to be cancelled before a new one is
  // appended.
  q.Cancel();
  q.Append();
  q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetAsInteger(7);
  q.Post();
  q.Delete();
  // Note 7 was written by Post and removed by Delete, each at once, which brings the table back to
  // three rows.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA"), 3);

  data::Query readOnly("Q_Leitura");
  readOnly.SQL().Add("SELECT * FROM KORVA_MAT.NOTA_ENTRADA");
  readOnly.Open();
  // With neither RequestLive nor cached updates there is no way to write a change, so Edit already
  // refuses.
  EXPECT_THROW(readOnly.Edit(), data::DataError);
}

TEST_F(DataQueryFixture, BadInputIsReportedClearly) {
  data::Query q("Q_Nota_Entrada");
  q.SQL().Add("SELECT * FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
  q.CachedUpdates = true;
  q.Open();
  try {
    q.FieldByName("VALOR_TOTALX");
    FAIL();
  } catch (const data::DataError& e) {
    // The message begins with the query's name, so a report from a screen with many queries shows
    // which one was meant.
    EXPECT_STREQ(e.what(), "Q_Nota_Entrada: Campo 'VALOR_TOTALX' não encontrado");
  }
  data::DataSource ds("DS", &q);
  // Post asks the data source for the values still held by controls, and this handler supplies one
  // that is no number. The error must come out of Post and leave the edit open.
  ds.OnUpdateData = [&](data::DataSource&) { q.FieldByName("VALOR_TOTAL").SetText("12,5a"); };
  q.Edit();
  EXPECT_THROW(q.Post(), data::ConversionError);
  EXPECT_EQ(q.State(), data::DataSetState::Edit);
  EXPECT_FALSE(q.UpdatesPending());
  data::Query bad("Q_Errada");
  bad.SQL().Add("SELECT * FROM KORVA_MAT.NAO_EXISTE");
  EXPECT_THROW(bad.Open(), db::Error);
  EXPECT_FALSE(bad.Active());
}

TEST_F(DataQueryFixture, BlobsLoadSaveAndModified) {
  std::string in = std::string(ZV_BINARY_DIR) + "/data_blob_in.bin", out = std::string(ZV_BINARY_DIR) + "/data_blob_out.bin";
  // The length is given explicitly because the data contains a zero byte; built from a plain C
  // string it would end after the first 9 characters.
  std::string bytes("<nfeProc>\0\x01\xff</nfeProc>", 21);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before LoadFromFile reads it.
  std::ofstream(in, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  data::Query q("Q_Xml");
  q.SQL().Add("SELECT SEQUENCIAL_NOTA_ENTRADA, XML FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
  q.RequestLive = true;
  q.Open();
  q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").InKey = true;
  q.UpdateMode = data::UpdateWhere::WhereKeyOnly;
  q.Edit();
  EXPECT_FALSE(q.FieldByName("XML").Modified());
  q.FieldByName("XML").LoadFromFile(in);
  EXPECT_TRUE(q.FieldByName("XML").Modified());
  q.Post();
  // Closing and opening again makes the field read from the table, so the comparison covers what
  // was stored and not what was left in the edit buffer.
  q.Close();
  q.Open();
  q.FieldByName("XML").SaveToFile(out);
  std::ifstream back(out, std::ios::binary);
  std::string read((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
  EXPECT_EQ(read, bytes);
  std::remove(in.c_str());
  std::remove(out.c_str());
  EXPECT_THROW(q.FieldByName("XML").SaveToFile("/nonexistent/dir/x.bin"), data::DataError);
}

TEST_F(DataQueryFixture, ExecSqlAndStoredProcWithInOut) {
  data::Query q("Q_Exec");
  q.SQL().Add("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = :S WHERE SITUACAO = 'P'");
  q.ParamByName("s").SetAsString("L");
  q.ExecSQL();
  EXPECT_EQ(q.RowsAffected(), 2);

  db::Routines::global().addProcedure(
      "KORVA_FIN.PKG_TESTE_DATASET.DOBRA", {db::in("P_FATOR"), db::inOut("P_VALOR"), db::out("P_TEXTO")},
      [](db::Session&, std::vector<db::Value>& args) {
        // Arguments arrive in the declared order: index 0 is the factor, 1 the value that is both
        // read and replaced, 2 the text to fill. With 3 and 2.5 the value becomes 7.5.
        args[1] = db::Value::real(args[1].asDouble() * args[0].asDouble());
        args[2] = db::Value::text("ok");
        return db::Value();
      });
  data::StoredProc sp("SP_Dobra");
  // Assigning the name looks the routine up, ignoring case, and builds its parameter list, so the
  // parameters are there before the first ExecProc.
  sp.StoredProcName = "korva_fin.pkg_teste_dataset.dobra";
  ASSERT_EQ(sp.ParamCount(), 3);
  EXPECT_EQ(sp.GetParams()[1].Type, data::ParamType::InputOutput);
  sp.ParamByName("P_FATOR").SetAsFloat(3);
  sp.ParamByName("P_VALOR").SetAsFloat(2.5);
  sp.ExecProc();
  EXPECT_EQ(sp.ParamByName("P_VALOR").AsFloat(), 7.5);
  EXPECT_EQ(sp.ParamByName("P_TEXTO").AsString(), "ok");
  EXPECT_EQ(sp.ParamByName("P_FATOR").AsFloat(), 3);
  db::Routines::global().addFunction("KORVA_FIN.PKG_TESTE_DATASET.SOMA", {db::in("P_A"), db::in("P_B")},
                                     [](db::Session&, std::vector<db::Value>& args) {
                                       return db::Value::real(args[0].asDouble() + args[1].asDouble());
                                     });
  data::StoredProc fn("SP_Soma");
  // A number after a semicolon is accepted in the name and the same function is found.
  fn.StoredProcName = "KORVA_FIN.PKG_TESTE_DATASET.SOMA;1";
  fn.ParamByName("P_A").SetAsFloat(1.5);
  fn.ParamByName("P_B").SetAsFloat(2);
  fn.ExecProc();
  EXPECT_EQ(fn.ParamByName("Result").AsFloat(), 3.5);
  // A function's return value is a parameter too, called Result and placed before the declared
  // arguments.
  EXPECT_EQ(fn.GetParams()[0].Type, data::ParamType::Result);

  // A block writes its OUT binds back into the query's parameters.
  data::Query block("Q_Bloco");
  // The colon of := must not be taken for a parameter. TOTAL never gets a value here; the block
  // fills it with 5 + 10.
  block.SQL().Add("BEGIN :TOTAL := KORVA_FIN.PKG_TESTE_DATASET.SOMA(:A, 10); END;");
  block.ParamByName("A").SetAsFloat(5);
  block.ExecSQL();
  EXPECT_EQ(block.ParamByName("TOTAL").AsFloat(), 15);

  data::StoredProc missing("SP_X");
  missing.StoredProcName = "KORVA.NAO_EXISTE";
  // Assigning an unknown name is expected to pass, and the error comes only when the routine is
  // run.
  EXPECT_THROW(missing.ExecProc(), db::Error);
}

}  // namespace
