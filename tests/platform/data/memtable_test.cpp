/*
 * Exercises the in-memory dataset through its cursor, edits, filters, bookmarks, events, cached
 * updates and field look-up. The fixture defines five fields and posts three rows before each of
 * its tests, so they start in browse state with titles stored in the order 3, 1, 2. Many tests
 * compare the result of a walk over the visible rows, which moves the cursor. Data sources
 * attached to the table hear of row, field and state changes, and handlers assigned on the table
 * or a field record what runs and when. The field-name tests build tables of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/MemTable.h"

namespace {

using data::FieldType;
using data::Variant;

// Three payable titles, as the payment screens keep them in memory.
class DataMemTable : public ::testing::Test {
 protected:
  void SetUp() override {
    t.AddFieldDef("SequencialTitulo", FieldType::Integer);
    t.AddFieldDef("Fornecedor", FieldType::String, 40);
    t.AddFieldDef("Valor", FieldType::Float);
    t.AddFieldDef("Vencimento", FieldType::DateTime);
    t.AddFieldDef("Situacao", FieldType::String, 1);
    t.CreateDataSet();
    // The storage order differs from the order by key, by date and by rising value, so a sort that
    // does nothing is noticed. Two vendor names share a beginning but differ in case, which the
    // search and filter tests depend on.
    Add(3, "PARAFUSOS SUL", 150.5, data::EncodeDate(2024, 3, 10), "P");
    Add(1, "Frigorifico Norte", 99.9, data::EncodeDate(2024, 1, 5), "L");
    Add(2, "parafusos centro", 10, data::EncodeDate(2024, 2, 1), "P");
  }
  // Append has to come first because a field refuses writes in browse state, and Post returns the
  // table to browse.
  void Add(int seq, const char* nome, double valor, data::DateTime venc, const char* sit) {
    t.Append();
    t.FieldByName("SequencialTitulo").SetAsInteger(seq);
    t.FieldByName("Fornecedor").SetAsString(nome);
    t.FieldByName("Valor").SetAsFloat(valor);
    t.FieldByName("Vencimento").SetAsDateTime(venc);
    t.FieldByName("Situacao").SetAsString(sit);
    t.Post();
  }
  // Walks the rows that the current filter lets through, in the current sort order, and leaves the
  // cursor at the end; a test that needs a certain row must position again afterwards. The
  // capitals in the name also show that look-up ignores case.
  std::vector<int64_t> Order() {
    std::vector<int64_t> out;
    for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName("SEQUENCIALTITULO").AsInteger());
    return out;
  }
  data::MemTable t{"MemTitulos"};
};

TEST_F(DataMemTable, LocateEditPostSort) {
  EXPECT_EQ(t.RecordCount(), 3);
  ASSERT_TRUE(t.Locate("SequencialTitulo", 1));
  EXPECT_EQ(t.FieldByName("Fornecedor").AsString(), "Frigorifico Norte");
  // Record numbers count from 1 in row order; title 1 was added second.
  EXPECT_EQ(t.RecNo(), 2);
  t.Edit();
  t.FieldByName("Valor").SetAsFloat(120);
  // Until Post, the value stored before the edit remains readable beside the new one.
  EXPECT_EQ(t.FieldByName("Valor").OldValue().AsFloat(), 99.9);
  t.Post();
  EXPECT_EQ(t.FieldByName("Valor").AsFloat(), 120);
  t.SortOnFields("Vencimento");
  EXPECT_EQ(Order(), (std::vector<int64_t>{1, 2, 3}));
  // Title 1 is now worth 120, so the falling order is 150.5, 120, 10.
  t.SortOnFields("Valor DESC");
  EXPECT_EQ(Order(), (std::vector<int64_t>{3, 1, 2}));
  // The flag ignores case. Byte order would put "PARAFUSOS SUL" before "parafusos centro" and give
  // 1, 3, 2.
  t.SortOnFields("Fornecedor", true);
  EXPECT_EQ(Order(), (std::vector<int64_t>{1, 2, 3}));
  t.EmptyTable();
  EXPECT_TRUE(t.IsEmpty());
  // An empty table is at both ends at once, so a loop that runs until Eof does nothing.
  EXPECT_TRUE(t.Eof() && t.Bof());
}

TEST_F(DataMemTable, LocateOptionsAndLookup) {
  using data::loCaseInsensitive;
  using data::loPartialKey;
  // With loPartialKey alone the case still counts, so "parafusos" finds title 2; ignoring case as
  // well, title 3 comes first in row order. Without loPartialKey the whole text has to match,
  // hence the 0. Field names split by ";" pair with the values in order, and the text "10" matches
  // the number 10.
  struct Case {
    const char* fields;
    std::vector<Variant> values;
    data::LocateOptions options;
    int found;  // SequencialTitulo, 0 when none
  } cases[] = {
      {"Fornecedor", {"parafusos"}, loPartialKey, 2},
      {"Fornecedor", {"parafusos"}, loPartialKey | loCaseInsensitive, 3},
      {"Fornecedor", {"parafusos sul"}, loCaseInsensitive, 3},
      {"Fornecedor", {"parafusos"}, loCaseInsensitive, 0},
      {"Situacao;Valor", {"P", 10}, 0, 2},
      {"Situacao;Valor", {"P", "10"}, 0, 2},
      {"Situacao;Valor", {"L", 10}, 0, 0},
      {"Vencimento", {data::EncodeDate(2024, 1, 5)}, 0, 1},
  };
  for (const auto& c : cases) {
    // Puts the cursor on the same row before each search, whatever the case before left behind.
    t.First();
    bool found = t.Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.found != 0) << c.fields;
    if (found) {
      EXPECT_EQ(t.FieldByName("SequencialTitulo").AsInteger(), c.found) << c.fields;
    }
  }
  t.First();
  // Lookup returns a field of the matching row without moving there: the record number is still 1
  // afterwards. No match gives Null, not an exception.
  EXPECT_EQ(t.Lookup("SequencialTitulo", {2}, "Fornecedor").AsString(), "parafusos centro");
  EXPECT_TRUE(t.Lookup("SequencialTitulo", {9}, "Fornecedor").IsNull());
  EXPECT_EQ(t.RecNo(), 1);
}

TEST_F(DataMemTable, FilterTextAndEvent) {
  t.SetFilter("Situacao = 'P' ");
  t.SetFiltered(true);
  EXPECT_EQ(Order(), (std::vector<int64_t>{3, 2}));
  t.SetFilter("Valor > 50 AND NOT (Situacao = 'L')");
  EXPECT_EQ(Order(), (std::vector<int64_t>{3}));
  // A star at the end of the quoted text matches by beginning, with case: title 3 is left out
  // because its name is in capitals.
  t.SetFilter("Fornecedor = 'para*' OR SequencialTitulo = 1");
  EXPECT_EQ(Order(), (std::vector<int64_t>{1, 2}));
  t.SetFilter("");
  // The handler returns true for the rows to keep; 99.9 and 10 pass, 150.5 does not.
  t.OnFilterRecord = [](data::DataSet& ds) { return ds.FieldByName("Valor").AsFloat() < 100; };
  // Filtering goes off and on after the handler is assigned, so that the rows are chosen anew with
  // it.
  t.SetFiltered(false);
  t.SetFiltered(true);
  EXPECT_EQ(Order(), (std::vector<int64_t>{1, 2}));
  t.SetFiltered(false);
  EXPECT_EQ(t.RecordCount(), 3);
  // Filtering is off at this point and the errors still come: the text is checked when it is set,
  // not when a row is first tested.
  EXPECT_THROW(t.SetFilter("Nada = 1"), data::DataError);
  EXPECT_THROW(t.SetFilter("Situacao = "), data::DataError);
}

TEST_F(DataMemTable, FilterComparesBothSidesOfEveryComparison) {
  const std::vector<int64_t> all{3, 1, 2}, none{};
  // AND binds tighter than OR: in "1 OR 2 AND 'L'" title 2 fails its AND and title 1 alone
  // remains, while the parenthesised form keeps title 2. NOT takes in the whole comparison after
  // it. A comparison of two constants gives the same answer for all rows, and the star in a
  // left-hand constant is plain text.
  const std::pair<const char*, std::vector<int64_t>> cases[] = {
      {"1 = 0", none},         {"1 = 1", all},          {"1 <> 0", all},           {"1 <> 1", none},
      {"2 > 1", all},          {"1 > 2", none},         {"1 >= 1", all},           {"2 <= 1", none},
      {"'A' = 'B'", none},     {"'A' < 'B'", all},      {"'para*' = 'parafusos'", none},
      {"100 < Valor", {3}},    {"10 >= Valor", {2}},    {"Valor > 50 AND 1 = 0", none},
      {"Valor > 50 OR 1 = 1", all},                     {"NOT NOT (Situacao = 'L')", {1}},
      {"Valor > -0.5 AND Valor < 100.5 AND NOT Situacao = 'L'", {2}},
      {"SequencialTitulo = 1 OR SequencialTitulo = 2 AND Situacao = 'L'", {1}},
      {"(SequencialTitulo = 1 OR SequencialTitulo = 2) AND Situacao = 'P'", {2}},
  };
  // Filtering is on from the start, so a new text takes effect as soon as it is set.
  t.SetFiltered(true);
  for (auto& [text, expected] : cases) {
    t.SetFilter(text);
    EXPECT_EQ(Order(), expected) << text;
  }
}

TEST_F(DataMemTable, FilterRefusesBadNumbersAndDeepNestingWithTheDataError) {
  const std::string deep(2000, '(');
  // The second case is 1e400, beyond the largest double, and must be refused rather than become
  // infinity. A run of NOT counts as nesting just as parentheses do, and 201 levels is the first
  // depth over the limit.
  const std::vector<std::string> refused = {
      "Valor > -",
      "Valor > 1" + std::string(400, '0'),
      "Valor > 1.2.3",
      "Valor > .",
      "Valor = --1",
      deep + "Valor > 1" + std::string(2000, ')'),
      [] { std::string s; for (int i = 0; i < 2000; ++i) s += "NOT "; return s + "Valor > 1"; }(),
      std::string(201, '(') + "1 = 1" + std::string(201, ')'),
  };
  for (const std::string& text : refused) EXPECT_THROW(t.SetFilter(text), data::DataError) << text.substr(0, 40);
  try {
    // These parentheses are never closed and hold nothing, yet the message must be about depth:
    // the parser has to stop on the way down, before it misses the operand.
    t.SetFilter(deep);
    ADD_FAILURE() << "accepted";
  } catch (const data::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("aninhamento acima de 200 níveis"), std::string::npos) << e.what();
  }
  // Up to the limit, and a chain of terms however long, are filters like any other.
  t.SetFiltered(true);
  t.SetFilter(std::string(200, '(') + "SequencialTitulo = 2" + std::string(200, ')'));
  EXPECT_EQ(Order(), (std::vector<int64_t>{2}));
  std::string chain = "SequencialTitulo = 1";
  // If each OR counted as a level, this chain would pass the limit of 200 near its start; terms
  // side by side must not deepen the nesting.
  for (int i = 0; i < 100000; ++i) chain += " OR SequencialTitulo = 9";
  t.SetFilter(chain);
  EXPECT_EQ(Order(), (std::vector<int64_t>{1}));
}

TEST_F(DataMemTable, BookmarksAndRecNo) {
  t.Last();
  data::Bookmark b = t.GetBookmark();
  t.First();
  EXPECT_TRUE(t.BookmarkValid(b));
  t.GotoBookmark(b);
  EXPECT_EQ(t.FieldByName("SequencialTitulo").AsInteger(), 2);
  t.Delete();
  // Once its row is deleted the bookmark is invalid, and going to it throws instead of landing on
  // a neighbouring row.
  EXPECT_FALSE(t.BookmarkValid(b));
  EXPECT_THROW(t.GotoBookmark(b), data::DataError);
  t.SetRecNo(1);
  EXPECT_EQ(t.FieldByName("SequencialTitulo").AsInteger(), 3);
  // Freeing also clears the caller's variable, which then tests as false.
  t.FreeBookmark(b);
  EXPECT_FALSE(b);
}

TEST_F(DataMemTable, EventOrderOnInsertPostDelete) {
  std::vector<std::string> log;
  // The name is captured by value because the parameter is gone when the handler runs later; the
  // log is shared by reference so that the handlers fill one list.
  auto rec = [&](const char* name) { return [&log, name](data::DataSet&) { log.push_back(name); }; };
  t.BeforeInsert = rec("BeforeInsert");
  t.AfterInsert = rec("AfterInsert");
  t.OnNewRecord = rec("OnNewRecord");
  t.BeforePost = rec("BeforePost");
  t.AfterPost = rec("AfterPost");
  t.BeforeDelete = rec("BeforeDelete");
  t.AfterDelete = rec("AfterDelete");
  t.BeforeScroll = rec("BeforeScroll");
  t.AfterScroll = rec("AfterScroll");
  t.BeforeCancel = rec("BeforeCancel");
  t.AfterCancel = rec("AfterCancel");
  t.BeforeEdit = rec("BeforeEdit");
  t.AfterEdit = rec("AfterEdit");
  t.FieldByName("Valor").OnValidate = [&](data::Field&) { log.push_back("OnValidate"); };
  t.FieldByName("Valor").OnChange = [&](data::Field&) { log.push_back("OnChange"); };

  // Insert leaves the current row, so the scroll events fall inside it: BeforeScroll ahead of
  // OnNewRecord, AfterScroll last. Delete scrolls too, but Post, Edit and Cancel on an existing
  // row stay in place and log no scroll.
  t.Insert();
  t.FieldByName("Valor").SetAsFloat(1);
  t.Post();
  t.Delete();
  // The delete removed the new row and the three others remain, so this is a true edit; on an
  // empty table Edit would start an insert.
  t.Edit();
  t.Cancel();
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                           "AfterScroll", "OnValidate", "OnChange", "BeforePost", "AfterPost",
                                           "BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll",
                                           "BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}));
}

TEST_F(DataMemTable, AbortInBeforePostKeepsInsertAndTypedValues) {
  // Abort throws, so Post ends before the row is stored and the insert stays open with what was
  // typed, ready to be corrected or cancelled.
  t.BeforePost = [](data::DataSet&) { data::Abort(); };
  t.Append();
  t.FieldByName("SequencialTitulo").SetAsInteger(9);
  t.FieldByName("Fornecedor").SetAsString("NOVO");
  EXPECT_THROW(t.Post(), data::EAbort);
  EXPECT_EQ(t.State(), data::DataSetState::Insert);
  EXPECT_EQ(t.FieldByName("Fornecedor").AsString(), "NOVO");
  t.BeforePost = nullptr;
  // Cancelling an insert drops the pending row, which brings the count back to three.
  t.Cancel();
  EXPECT_EQ(t.RecordCount(), 3);
}

TEST_F(DataMemTable, BadInputNamesFieldAndKeepsEdit) {
  try {
    t.FieldByName("NAO_EXISTE");
    FAIL();
  } catch (const data::DataError& e) {
    // The message starts with the name given to the table's constructor and quotes the field as it
    // was asked for.
    EXPECT_STREQ(e.what(), "MemTitulos: Campo 'NAO_EXISTE' não encontrado");
  }
  t.First();
  t.Edit();
  try {
    t.FieldByName("Valor").SetAsString("12,3x");
    FAIL();
  } catch (const data::ConversionError& e) {
    EXPECT_STREQ(e.what(), "'12,3x' não é um valor numérico válido para o campo 'Valor'");
  }
  EXPECT_EQ(t.State(), data::DataSetState::Edit);
  // The text is converted before the field is touched, so a refused text leaves both the old value
  // and the edit state.
  EXPECT_EQ(t.FieldByName("Valor").AsFloat(), 150.5);
  t.FieldByName("Valor").SetAsString("1,25");
  EXPECT_EQ(t.FieldByName("Valor").AsFloat(), 1.25);
  t.Cancel();
  EXPECT_THROW(t.FieldByName("Valor").SetAsFloat(1), data::DataError);  // browse state
}

TEST_F(DataMemTable, PostWritesPendingControlTextFirst) {
  // A data-aware edit writes its text when the row is posted; a bad text stops the post in edit.
  data::DataSource ds("DS", &t);
  std::string typed = "abc";
  // Post asks the attached sources for pending text before it stores the row. The handler reads
  // "typed" by reference, so changing it between the two posts turns the failing one into a good
  // one. The state test keeps it from writing to a field outside an edit.
  ds.OnUpdateData = [&](data::DataSource&) {
    if (t.State() == data::DataSetState::Edit) t.FieldByName("Valor").SetText(typed);
  };
  t.First();
  t.Edit();
  EXPECT_THROW(t.Post(), data::ConversionError);
  EXPECT_EQ(t.State(), data::DataSetState::Edit);
  typed = "7,5";
  t.Post();
  EXPECT_EQ(t.FieldByName("Valor").AsFloat(), 7.5);
}

TEST_F(DataMemTable, MovingPostsOrCancelsAndEditOnEmptyInserts) {
  t.First();
  t.Edit();
  t.FieldByName("Situacao").SetAsString("X");
  // The edited row has a changed value, so moving off it posts the change instead of dropping it.
  t.Next();
  t.First();
  EXPECT_EQ(t.FieldByName("Situacao").AsString(), "X");
  t.Append();  // nothing written: moving away drops it
  t.First();
  EXPECT_EQ(t.RecordCount(), 3);
  t.EmptyTable();
  // There is no row to edit, so Edit begins a new one.
  t.Edit();
  EXPECT_EQ(t.State(), data::DataSetState::Insert);
}

// A row's values are found once for the reads that follow; rows dropped and appended again under
// the numbers they had are read as they are now.
TEST_F(DataMemTable, RowsAppendedAfterTheTableWasEmptiedReadTheirOwnValues) {
  // Two rows are read before the table is emptied, so that anything kept from one read to the next
  // is already filled in and would show if it outlived its row.
  t.Last();
  EXPECT_EQ(t.FieldByName("Fornecedor").AsString(), "parafusos centro");
  t.First();
  EXPECT_EQ(t.FieldByName("Fornecedor").AsString(), "PARAFUSOS SUL");
  t.EmptyTable();
  // Whatever the freed rows held, other allocations take their memory before the new rows come.
  std::vector<std::string> filler(64, std::string(200, 'x'));
  Add(7, "ATACADO OESTE", 70, data::EncodeDate(2024, 4, 1), "L");
  Add(8, "MERCADO LESTE", 80, data::EncodeDate(2024, 5, 1), "P");
  t.First();
  EXPECT_EQ(t.FieldByName("Fornecedor").AsString(), "ATACADO OESTE");
  EXPECT_EQ(t.FieldByName("Valor").AsFloat(), 70);
  t.Next();
  EXPECT_EQ(t.FieldByName("Fornecedor").AsString(), "MERCADO LESTE");
}

TEST_F(DataMemTable, CachedUpdatesCancelRestores) {
  // Has to be on before the changes; from here they are kept as pending and can be undone
  // together.
  t.CachedUpdates = true;
  t.First();
  t.Edit();
  t.FieldByName("Valor").SetAsFloat(1);
  t.Post();
  t.Next();
  t.Delete();
  t.Append();
  t.FieldByName("SequencialTitulo").SetAsInteger(4);
  t.Post();
  EXPECT_TRUE(t.UpdatesPending());
  EXPECT_EQ(t.GetUpdateStatus(), data::UpdateStatus::Inserted);
  // Undoes one change of each kind: the new value in title 3, the delete of title 1 and the insert
  // of title 4. Title 1 returns to its old place between the others, not to the end.
  t.CancelUpdates();
  EXPECT_FALSE(t.UpdatesPending());
  EXPECT_EQ(Order(), (std::vector<int64_t>{3, 1, 2}));
  t.First();
  EXPECT_EQ(t.FieldByName("Valor").AsFloat(), 150.5);
}

TEST_F(DataMemTable, DataSourceSeesChangesUnlessDisabled) {
  data::DataSource ds("DS_Titulos", &t);
  int rowChanges = 0, fieldChanges = 0, states = 0;
  // A null field means that the row as a whole changed; otherwise the pointer names the one field
  // that did.
  ds.OnDataChange = [&](data::DataSource&, data::Field* f) { f ? ++fieldChanges : ++rowChanges; };
  ds.OnStateChange = [&](data::DataSource&) { ++states; };
  t.First();
  t.Next();
  EXPECT_EQ(rowChanges, 2);
  t.Edit();
  t.FieldByName("Valor").SetAsFloat(3);
  t.Post();
  EXPECT_EQ(fieldChanges, 1);
  // One change on entering edit and one on returning to browse at Post.
  EXPECT_EQ(states, 2);
  rowChanges = 0;
  // The whole walk goes unheard while controls are disabled, and enabling them sends a single row
  // change so that the sources catch up with the current row.
  t.DisableControls();
  for (t.First(); !t.Eof(); t.Next()) {
  }
  EXPECT_EQ(rowChanges, 0);
  t.EnableControls();
  EXPECT_EQ(rowChanges, 1);
}

// A change reaches the sources attached when it began: one a handler detaches still hears it, one a
// handler attaches hears only the next.
TEST_F(DataMemTable, AChangeReachesTheSourcesAsTheyStoodWhenItBegan) {
  data::DataSource first("DS_1", &t), second("DS_2", &t), late("DS_3");
  std::vector<std::string> heard;
  first.OnDataChange = [&](data::DataSource& s, data::Field*) {
    heard.push_back(s.Name);
    // Changes the set of sources in the middle of a notification. A walk over the live list could
    // skip DS_2 or reach DS_3 in the same round.
    second.SetDataSet(nullptr);
    late.SetDataSet(&t);
  };
  second.OnDataChange = late.OnDataChange = [&](data::DataSource& s, data::Field*) { heard.push_back(s.Name); };
  t.First();
  EXPECT_EQ(heard, (std::vector<std::string>{"DS_1", "DS_2"}));
  heard.clear();
  // The cursor is already on the first row, yet First still notifies; by now DS_2 is detached and
  // DS_3 attached.
  t.First();
  EXPECT_EQ(heard, (std::vector<std::string>{"DS_1", "DS_3"}));
}

// Names are looked up by text, whatever buffer holds them: many names read in turns, and one buffer
// reused for another name, each find their own field.
TEST(DataFieldNames, EachTextFindsItsOwnFieldWhateverBufferHoldsIt) {
  data::MemTable m("M");
  std::vector<std::string> names;
  for (int i = 0; i < 150; ++i) names.push_back("Campo" + std::to_string(i));
  for (const std::string& n : names) m.AddFieldDef(n, FieldType::Integer);
  m.CreateDataSet();
  m.Append();
  for (int i = 0; i < 150; ++i) m.FieldByName(names[static_cast<size_t>(i)]).SetAsInteger(i);
  m.Post();
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 150; ++i) {
      // A new string on each pass, often at an address that held another name before, so a look-up
      // that remembers addresses would return the wrong field.
      std::string upper = "CAMPO" + std::to_string(i);
      ASSERT_EQ(m.FieldByName(names[static_cast<size_t>(i)]).AsInteger(), i);
      ASSERT_EQ(m.FieldByName(upper).AsInteger(), i);
    }
  // Index 5 is the digit after "Campo", so one write turns the buffer into another name at the
  // same address.
  char buffer[8] = "Campo1";
  EXPECT_EQ(m.FieldByName(buffer).AsInteger(), 1);
  buffer[5] = '2';
  EXPECT_EQ(m.FieldByName(buffer).AsInteger(), 2);
  buffer[5] = 'x';
  // FindField answers an unknown name with null, where FieldByName throws.
  EXPECT_EQ(m.FindField(buffer), nullptr);
}

// A buffer reused for a name that differs from the one before in any single byte, at any length:
// the look-up follows the text, never the buffer.
TEST(DataFieldNames, AReusedBufferFindsTheFieldOfEachByteItHolds) {
  // The lengths lie on both sides of 4, 8 and 16 bytes, so a comparison in blocks meets names with
  // and without a remainder.
  for (std::size_t length : {1, 2, 3, 4, 5, 8, 9, 15, 16, 17, 25}) {
    SCOPED_TRACE(length);
    data::MemTable m("M");
    const std::string base(length, 'A');
    std::vector<std::string> names{base};
    // Each field's value is its index in this list. For length 3 the names are AAA, BAA, ABA and
    // AAB with values 0 to 3, so a "B" at position "at" must read at + 1.
    for (std::size_t at = 0; at < length; ++at) names.push_back(std::string(base).replace(at, 1, "B"));
    for (const std::string& n : names) m.AddFieldDef(n, FieldType::Integer);
    m.CreateDataSet();
    m.Append();
    for (std::size_t i = 0; i < names.size(); ++i) m.FieldByName(names[i]).SetAsInteger(static_cast<int>(i));
    m.Post();
    std::string buffer = base;
    for (std::size_t at = 0; at < length; ++at) {
      buffer[at] = 'A';
      ASSERT_EQ(m.FieldByName(buffer).AsInteger(), 0);
      buffer[at] = 'B';
      ASSERT_EQ(m.FieldByName(buffer).AsInteger(), static_cast<int>(at + 1));
      buffer[at] = 'b';  // the same name in another case
      ASSERT_EQ(m.FieldByName(buffer).AsInteger(), static_cast<int>(at + 1));
      buffer[at] = 'C';
      ASSERT_EQ(m.FindField(buffer), nullptr);
      // Restores the base name, so that the next position is again the one byte that differs.
      buffer[at] = 'A';
    }
  }
}

TEST_F(DataMemTable, DisplayFormatsAndCalculatedFields) {
  data::MemTable m("M");
  m.AddFieldDef("Valor", FieldType::Float);
  m.AddFieldDef("Chave", FieldType::String, 44);
  // A calculated field takes its value from OnCalcFields, which may write it although a stored
  // field could not be written in browse state.
  m.AddField("Dobro", FieldType::Float, 0, data::FieldKind::Calculated);
  m.OnCalcFields = [](data::DataSet& ds) {
    ds.FieldByName("Dobro").SetAsFloat(ds.FieldByName("Valor").AsFloat() * 2);
  };
  m.Open();
  m.FieldByName("Valor").DisplayFormat = "###,###,##0.00";
  // The "0" part leaves the dash out of the stored value: "12-3456" is kept as "123456", and the
  // display text puts the dash back.
  m.FieldByName("Chave").EditMask = "99-9999;0;_";
  m.Append();
  m.FieldByName("Valor").SetAsFloat(1234.5);
  m.FieldByName("Chave").SetText("12-3456");
  m.Post();
  EXPECT_EQ(m.FieldByName("Valor").DisplayText(), "1.234,50");
  EXPECT_EQ(m.FieldByName("Chave").AsString(), "123456");
  EXPECT_EQ(m.FieldByName("Chave").DisplayText(), "12-3456");
  EXPECT_EQ(m.FieldByName("Dobro").AsFloat(), 2469);
  EXPECT_STREQ(m.FieldByName("Valor").ClassName(), "TFloatField");
  EXPECT_STREQ(m.FieldByName("Chave").ClassName(), "TStringField");
}

}  // namespace

// TextIsEmpty answers what AsString().empty() answers, for every kind of value, in edit and browse,
// a Date field's value going through its format as its text does.
// A value held elsewhere (another field's, a kept one) written into a field: whether it goes over
// the edit buffer in place (a value of the field's own kind) or through the conversion, the field
// reads what the write means, the row counts as changed, OnChange and the sources hear of it once,
// and a validation that refuses leaves the value before.
TEST_F(DataMemTable, AValueWrittenFromElsewhereReadsAsWrittenAndIsHeardOfOnce) {
  struct Case {
    const char* what;
    const char* field;
    Variant written;
    bool cut;
    Variant read;
  };
  const std::string longer(60, 'x');
  // CutTexts decides what happens to a text longer than the field: on, the 60 characters are cut
  // to the declared 40; off, they are kept whole. An empty text reads back as Null, and a value of
  // another kind is converted to the field's own.
  const Case cases[] = {
      {"a shorter text over a text", "Fornecedor", Variant("AB"), false, Variant("AB")},
      {"a longer text over a text", "Fornecedor", Variant(longer), false, Variant(longer)},
      {"a text cut to the size", "Fornecedor", Variant(longer), true, Variant(std::string(40, 'x'))},
      {"an empty text is Null", "Fornecedor", Variant(""), false, Variant()},
      {"Null over a text", "Fornecedor", Variant(), false, Variant()},
      {"a number over a number", "Valor", Variant(7.25), false, Variant(7.25)},
      {"a whole number into a number", "Valor", Variant(7LL), false, Variant(7.0)},
      {"a text into a number", "Valor", Variant("2,5"), false, Variant(2.5)},
      {"a whole number over a whole number", "SequencialTitulo", Variant(9LL), false, Variant(9LL)},
      {"a date over a date", "Vencimento", Variant(data::EncodeDate(2025, 6, 1)), false,
       Variant(data::EncodeDate(2025, 6, 1))},
  };
  data::DataSource src;
  src.SetDataSet(&t);
  int heard = 0;
  // Row changes arrive with a null field and add nothing, so moves and posts do not disturb the
  // count.
  src.OnDataChange = [&heard](data::DataSource&, data::Field* f) { heard += f != nullptr; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.CutTexts = c.cut;
    t.First();
    t.Edit();
    data::Field& f = t.FieldByName(c.field);
    int changes = 0;
    f.OnChange = [&changes](data::Field&) { ++changes; };
    heard = 0;
    const Variant held = c.written;
    f.SetValue(held);
    EXPECT_TRUE(f.Value() == c.read) << f.AsString();
    // Checks the kind as well as the value: a whole 7 written into Valor has to read back as a
    // floating number.
    EXPECT_EQ(f.Value().Type(), c.read.Type());
    EXPECT_TRUE(f.Modified());
    EXPECT_TRUE(t.Modified());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(heard, 1);
    t.Post();
    EXPECT_TRUE(f.Value() == c.read);
    // The handler refers to a counter that ends with this pass of the loop, so it must not stay on
    // the field.
    f.OnChange = nullptr;
  }
  t.CutTexts = false;
  // A refused value leaves the one before, in place or not.
  t.First();
  const std::string before = t.FieldByName("Fornecedor").AsString();
  t.Edit();
  data::Field& fornecedor = t.FieldByName("Fornecedor");
  // The handler sees the new value through the field itself, so it is already in place during
  // validation and a refusal has to put the former one back.
  fornecedor.OnValidate = [](data::Field& f) {
    if (f.AsString() == "RECUSADO") throw data::DataError("recusado");
  };
  const Variant refused("RECUSADO");
  EXPECT_THROW(fornecedor.SetValue(refused), data::DataError);
  EXPECT_EQ(fornecedor.AsString(), before);
  EXPECT_FALSE(fornecedor.Modified());
}

TEST_F(DataMemTable, TextIsEmptyAnswersAsTheTextWould) {
  t.Append();
  // An explicit Post keeps an untouched new row, whereas moving away would have dropped it.
  t.Post();  // a row of Nulls
  // Compares the two answers field by field on the current row; it is called for browsed, edited
  // and posted rows alike.
  auto confere = [&] {
    for (const char* nome : {"SequencialTitulo", "Fornecedor", "Valor", "Vencimento", "Situacao"}) {
      const data::Field& f = t.FieldByName(nome);
      EXPECT_EQ(f.TextIsEmpty(), f.AsString().empty()) << nome << " '" << f.AsString() << "'";
    }
  };
  for (t.First(); !t.Eof(); t.Next()) confere();
  t.Last();
  EXPECT_TRUE(t.FieldByName("Valor").TextIsEmpty());
  t.Edit();
  // Zero is a value with a text of its own, so it is not empty, unlike Null or an empty string.
  t.FieldByName("Valor").SetAsFloat(0);
  t.FieldByName("SequencialTitulo").SetAsInteger(0);
  t.FieldByName("Fornecedor").SetAsString("");
  t.FieldByName("Vencimento").SetAsDateTime(data::DateTime{0});
  confere();
  EXPECT_FALSE(t.FieldByName("Valor").TextIsEmpty());
  EXPECT_TRUE(t.FieldByName("Fornecedor").TextIsEmpty());
  t.Post();
  confere();
}
