// Rows as a query keeps them in memory: every kind of value read back as it was stored, results
// larger than one page of the row store, edits over stored rows, and bookmarks across re-opens.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "QueryFixture.h"
#include "platform/data/BlockPool.h"
#include "platform/data/Query.h"

namespace {

using data::Variant;

class DataStore : public DataQueryFixture {
 protected:
  void SetUp() override {
    DataQueryFixture::SetUp();
    session->execute(
        "CREATE TABLE KORVA_MAT.ANEXO (ID NUMBER(10), NOME VARCHAR2(4000), TEXTO CLOB, CONTEUDO BLOB, "
        "VALOR NUMBER(15,2), EMISSAO DATE)");
  }
  void Raw(const char* sql) { ASSERT_EQ(sqlite3_exec(session->handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
  // Binds NULL for a null pointer, the bytes otherwise (blobs keep their zero bytes).
  void InsertAnexo(int id, const std::string* name, const std::string* blob, const double* valor) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(session->handle(), "INSERT INTO \"KORVA_MAT.ANEXO\" VALUES (?, ?, ?, ?, ?, 45000.25)", -1, &st,
                       nullptr);
    sqlite3_bind_int(st, 1, id);
    if (name) {
      sqlite3_bind_text(st, 2, name->data(), static_cast<int>(name->size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, name->data(), static_cast<int>(name->size()), SQLITE_TRANSIENT);
    }
    if (blob) sqlite3_bind_blob(st, 4, blob->data(), static_cast<int>(blob->size()), SQLITE_TRANSIENT);
    if (valor) sqlite3_bind_double(st, 5, *valor);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
  }
};

TEST_F(DataStore, EveryKindOfValueReadsBackAsStored) {
  struct Case {
    const char* what;
    bool hasName;
    std::string name;
    bool hasBlob;
    std::string blob;
    bool hasValor;
    double valor;
    bool nameNull;  // as the dataset shows it
  };
  const std::string longText(300000, 'x');  // longer than a page of the byte store shares
  const std::vector<Case> cases = {
      {"all null", false, "", false, "", false, 0, true},
      {"empty text is null", true, "", false, "", true, 0, true},
      {"zero is no null", true, "A", true, std::string("\0", 1), true, 0, false},
      {"accents and zero bytes", true, "AÇÃO Ñ", true, std::string("<a>\0\x01\xff</a>", 10), true, -12.5, false},
      {"very long text", true, longText, true, longText + std::string(1, '\0'), true, 1e12, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    InsertAnexo(static_cast<int>(i), c.hasName ? &c.name : nullptr, c.hasBlob ? &c.blob : nullptr,
                c.hasValor ? &c.valor : nullptr);
  }
  data::Query q("Q_Anexo", *session);
  q.SQL().Add("SELECT ID, NOME, TEXTO, CONTEUDO, VALOR, EMISSAO FROM KORVA_MAT.ANEXO ORDER BY ID");
  q.Open();
  ASSERT_EQ(q.RecordCount(), static_cast<int>(cases.size()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two values of one row held at once stay what they are.
    const Variant& name = q.FieldByName("NOME").Value();
    const Variant& text = q.FieldByName("TEXTO").Value();
    EXPECT_EQ(q.FieldByName("NOME").IsNull(), c.nameNull);
    EXPECT_EQ(name.IsNull(), c.nameNull);
    EXPECT_EQ(q.FieldByName("NOME").AsString(), c.name);
    EXPECT_EQ(text.AsString(), c.name);
    EXPECT_EQ(name.AsString().size(), c.name.size());
    EXPECT_EQ(q.FieldByName("CONTEUDO").IsNull(), !c.hasBlob);
    EXPECT_EQ(q.FieldByName("CONTEUDO").AsString(), c.blob);
    EXPECT_EQ(q.FieldByName("VALOR").IsNull(), !c.hasValor);
    EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), c.valor);
    EXPECT_EQ(q.FieldByName("VALOR").Value().Type(), c.hasValor ? data::VarType::Float : data::VarType::Null);
    EXPECT_EQ(q.FieldByName("EMISSAO").AsDateTime().serial, 45000.25);
    EXPECT_EQ(q.FieldByName("EMISSAO").Value().Type(), data::VarType::DateTime);
    q.Next();
  }
}

TEST_F(DataStore, ResultsLargerThanAPageReadSortFilterAndReuseMemory) {
  session->execute("CREATE TABLE KORVA_MAT.GRANDE (ID NUMBER(10), TXT VARCHAR2(20), VALOR NUMBER(15,2))");
  // 70,000 rows of 3 cells: rows straddle the store's pages of 65,536 cells, and the texts fill
  // several byte pages.
  Raw("INSERT INTO \"KORVA_MAT.GRANDE\" WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
      "WHERE x < 70000) SELECT x, 'TEXTO ' || x, x * 0.5 FROM n");
  data::Query q("Q_Grande", *session);
  q.SQL().Add("SELECT ID, TXT, VALOR FROM KORVA_MAT.GRANDE ORDER BY ID");
  size_t keptAfterFirst = 0;
  for (int open = 0; open < 2; ++open) {
    q.Open();
    ASSERT_EQ(q.RecordCount(), 70000);
    long long expected = 1;
    int wrong = 0;
    for (q.First(); !q.Eof(); q.Next(), ++expected) {
      if (q.FieldByName("ID").AsInteger() != expected || q.FieldByName("VALOR").AsFloat() != expected * 0.5 ||
          q.FieldByName("TXT").AsString() != "TEXTO " + std::to_string(expected))
        ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    q.Close();
    // The second open takes the memory the first one gave back.
    if (open == 0) keptAfterFirst = data::BlockPool::KeptBytes();
    else EXPECT_EQ(data::BlockPool::KeptBytes(), keptAfterFirst);
  }
  EXPECT_GT(keptAfterFirst, 0u);

  q.Open();
  q.SortOnFields("VALOR DESC");
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);  // the current row stays current
  q.First();
  EXPECT_EQ(q.FieldByName("TXT").AsString(), "TEXTO 70000");
  ASSERT_TRUE(q.Locate("TXT", Variant("texto 6553"), data::loCaseInsensitive));
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 6553);
  q.SetFilter("ID > 69990");
  q.SetFiltered(true);
  EXPECT_EQ(q.RecordCount(), 10);
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 70000);
}

// A query re-opened by key keeps the first pages of its store while closed, instead of handing them
// to the pool and taking them back; each open still reads only its own rows over them: a big
// result before a small one, a long text, NULLs where the last open had values.
TEST_F(DataStore, AReopenedQueryFillsItsOwnPagesAgainWithOnlyItsRows) {
  const std::string longText(300000, 'L');
  Raw("BEGIN");
  for (int i = 0; i < 70000; ++i) {
    const std::string name = i == 7 ? longText : "NOME " + std::to_string(i);
    const double valor = i * 0.5;
    InsertAnexo(i, i % 2 ? nullptr : &name, nullptr, i % 3 ? &valor : nullptr);
  }
  Raw("COMMIT");
  data::Query q("Q_Anexo", *session);
  q.SQL().Add("SELECT ID, NOME, VALOR FROM KORVA_MAT.ANEXO WHERE ID >= :DE AND ID < :ATE ORDER BY ID");
  struct Case {
    int de, ate;
  };
  // Past a page of cells, then rows within one, then the long text and again a page's worth.
  const Case cases[] = {{0, 70000}, {1, 2}, {4, 8}, {7, 8}, {6, 7}, {0, 70000}, {5, 6}};
  size_t keptWhileOpen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.de) + ".." + std::to_string(c.ate));
    q.Close();
    q.ParamByName("DE").SetAsInteger(c.de);
    q.ParamByName("ATE").SetAsInteger(c.ate);
    q.Open();
    ASSERT_EQ(q.RecordCount(), c.ate - c.de);
    int wrong = 0;
    for (int id = c.de; !q.Eof(); q.Next(), ++id) {
      const std::string name = id == 7 ? longText : "NOME " + std::to_string(id);
      wrong += q.FieldByName("ID").AsInteger() != id;
      wrong += q.FieldByName("NOME").IsNull() != (id % 2 != 0);
      wrong += id % 2 == 0 && q.FieldByName("NOME").AsString() != name;
      wrong += q.FieldByName("VALOR").IsNull() != (id % 3 == 0);
      wrong += id % 3 != 0 && q.FieldByName("VALOR").AsFloat() != id * 0.5;
    }
    EXPECT_EQ(wrong, 0);
    if (c.ate - c.de > 1) continue;
    // A small result: closing gives nothing back to the pool.
    keptWhileOpen = data::BlockPool::KeptBytes();
    q.Close();
    EXPECT_EQ(data::BlockPool::KeptBytes(), keptWhileOpen);
    q.Open();
    EXPECT_EQ(data::BlockPool::KeptBytes(), keptWhileOpen);
  }
}

// A calculated field nothing gives a value reads NULL on every row, also when the store's pages
// come back from an earlier result that filled them with texts and numbers.
// Blocks come in powers of two from 64 KB to 512 GB: each request gets the smallest that holds it.
TEST(DataBlockPool, ARequestGetsTheSmallestBlockThatHoldsIt) {
  constexpr std::size_t K = 1024;
  const std::pair<std::size_t, std::size_t> cases[] = {
      {0, 64 * K},           {1, 64 * K},          {64 * K, 64 * K},          {64 * K + 1, 128 * K},
      {128 * K, 128 * K},    {1024 * K, 1024 * K}, {1024 * K + 1, 2048 * K},  {3000 * K, 4096 * K},
      {std::size_t{1} << 39, std::size_t{1} << 39}, {std::size_t{1} << 40, std::size_t{1} << 39}};  // 512 GB at most
  for (const auto& [bytes, block] : cases) EXPECT_EQ(data::BlockPool::BlockSize(bytes), block) << bytes;
}

TEST_F(DataStore, CalculatedFieldsNothingFillsReadNullOverReusedPages) {
  Raw("BEGIN");
  const std::string name(40, 'n');
  for (int i = 0; i < 20000; ++i) {
    const double valor = i * 1.5;
    InsertAnexo(i, &name, nullptr, &valor);
  }
  Raw("COMMIT");
  const char* sql = "SELECT ID, NOME, VALOR FROM KORVA_MAT.ANEXO ORDER BY ID";
  for (bool handler : {false, true}) {
    SCOPED_TRACE(handler ? "with OnCalcFields" : "without OnCalcFields");
    {
      data::Query earlier("Q_Antes");
      earlier.SQL().Add(sql);
      earlier.Open();
    }
    data::Query q("Q_Calc");
    q.SQL().Add(sql);
    q.AddField("EXTRA", data::FieldType::String, 20, data::FieldKind::Calculated);
    q.AddField("DOBRO", data::FieldType::Float, 0, data::FieldKind::Calculated);
    if (handler) q.OnCalcFields = [](data::DataSet& ds) { ds.FieldByName("DOBRO").SetAsFloat(ds.FieldByName("VALOR").AsFloat() * 2); };
    q.Open();
    int rows = 0, wrong = 0;
    for (q.First(); !q.Eof(); q.Next(), ++rows) {
      wrong += !q.FieldByName("EXTRA").IsNull() || !q.FieldByName("EXTRA").AsString().empty();
      wrong += handler ? q.FieldByName("DOBRO").AsFloat() != rows * 3.0 : !q.FieldByName("DOBRO").IsNull();
    }
    EXPECT_EQ(rows, 20000);
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(DataStore, EditsOverStoredRowsAndAfterReopen) {
  data::UpdateSQL upd("UPD_Nota");
  upd.ModifySQL.Add("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = :SITUACAO WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA");
  data::Query q("Q_Nota", *session);
  q.SQL().Add("SELECT SEQUENCIAL_NOTA_ENTRADA, SITUACAO, VALOR_TOTAL FROM KORVA_MAT.NOTA_ENTRADA ORDER BY 1");
  q.CachedUpdates = true;
  q.UpdateObject = &upd;
  q.Open();
  ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", 2));
  q.Edit();
  q.FieldByName("SITUACAO").SetAsString("A");
  q.Post();
  // Sort, filter and locate see the edited row next to the stored ones.
  q.SortOnFields("SITUACAO");
  EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsInteger(), 2);
  q.SetFilter("SITUACAO = 'A'");
  q.SetFiltered(true);
  EXPECT_EQ(q.RecordCount(), 1);
  q.SetFiltered(false);
  EXPECT_TRUE(q.Locate("SITUACAO", Variant("A")));
  EXPECT_EQ(q.FieldByName("SITUACAO").OldValue().AsString(), "F");
  q.CancelUpdates();
  EXPECT_FALSE(q.Locate("SITUACAO", Variant("A")));

  // Re-opened in another order: no value of the earlier rows shows through.
  q.SQL().Clear();
  q.SQL().Add("SELECT SEQUENCIAL_NOTA_ENTRADA, SITUACAO, VALOR_TOTAL FROM KORVA_MAT.NOTA_ENTRADA ORDER BY 1 DESC");
  q.Open();
  std::vector<std::string> read;
  for (q.First(); !q.Eof(); q.Next())
    read.push_back(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsString() + q.FieldByName("SITUACAO").AsString());
  EXPECT_EQ(read, (std::vector<std::string>{"3P", "2F", "1P"}));
  q.SetRecNo(2);
  q.Edit();
  q.FieldByName("SITUACAO").SetAsString("C");
  q.Post();
  q.ApplyUpdates();
  q.CommitUpdates();
  EXPECT_EQ(Text("SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2"), "C");
  EXPECT_EQ(q.FieldByName("SITUACAO").OldValue().AsString(), "C");
}

// The current row's cells are kept between reads of one row: every step that changes what the
// current row is, or how it reads, must show through the same fields read again.
TEST_F(DataStore, FieldsReadAgainFollowEveryChangeOfTheCurrentRow) {
  for (bool cached : {true, false}) {  // cached first: it leaves the database as it was
    SCOPED_TRACE(cached ? "cached updates" : "direct");
    data::UpdateSQL upd("UPD_Nota");
    upd.ModifySQL.Add("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = :SITUACAO WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA");
    upd.DeleteSQL.Add("DELETE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA");
    data::Query q("Q_Nota", *session);
    q.SQL().Add("SELECT SEQUENCIAL_NOTA_ENTRADA, SITUACAO FROM KORVA_MAT.NOTA_ENTRADA ORDER BY 1");
    q.CachedUpdates = cached;
    q.UpdateObject = &upd;
    q.Open();
    data::Field& seq = q.FieldByName("SEQUENCIAL_NOTA_ENTRADA");
    data::Field& situacao = q.FieldByName("SITUACAO");
    auto current = [&] { return seq.AsString() + situacao.AsString(); };
    const std::pair<std::function<void()>, std::string> steps[] = {
        {[] {}, "1P"},
        {[&] { q.Next(); }, "2F"},
        {[&] { q.Edit(); situacao.SetAsString("E"); }, "2E"},
        {[&] { q.Cancel(); }, "2F"},
        {[&] { q.Edit(); situacao.SetAsString("A"); q.Post(); }, "2A"},
        {[&] { q.Last(); }, "3P"},
        {[&] { q.Prior(); }, "2A"},
        {[&] { q.ReadRow(1); }, "1P"},
        {[&] { q.ReadRow(0); }, "2A"},
        {[&] { q.SetFilter("SITUACAO = 'P'"); q.SetFiltered(true); }, "1P"},
        {[&] { q.Next(); }, "3P"},
        {[&] { q.SetFiltered(false); }, "1P"},
        {[&] { q.SortOnFields("SITUACAO"); q.First(); }, "2A"},
        {[&] { q.Insert(); }, ""},
        {[&] { q.Cancel(); }, "2A"},
        {[&] { q.SetRecNo(3); }, "3P"},
        {[&] { q.Delete(); }, "1P"},
        {[&] { q.First(); }, "2A"},
    };
    int n = 0;
    for (const auto& [step, expected] : steps) {
      SCOPED_TRACE("step " + std::to_string(++n));
      step();
      // Twice: the first read of a row finds its cells, the second is answered from them.
      EXPECT_EQ(current(), expected);
      EXPECT_EQ(current(), expected);
    }
  }
}

TEST_F(DataStore, BookmarksOfAnEarlierOpenFindTheRowNotThePlace) {
  data::Query q("Q_Nota", *session);
  q.SQL().Add("SELECT SEQUENCIAL_NOTA_ENTRADA, SITUACAO FROM KORVA_MAT.NOTA_ENTRADA ORDER BY 1");
  q.CachedUpdates = true;
  q.Open();
  data::Bookmark first = q.GetBookmark();
  q.SQL().Clear();
  q.SQL().Add("SELECT SEQUENCIAL_NOTA_ENTRADA, SITUACAO FROM KORVA_MAT.NOTA_ENTRADA ORDER BY 1 DESC");
  q.Open();
  EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsInteger(), 3);
  ASSERT_TRUE(q.BookmarkValid(first));
  q.GotoBookmark(first);
  EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsInteger(), 1);
  EXPECT_EQ(q.RecNo(), 3);

  // A row inserted in the cache has a bookmark of its own until the cache is thrown away.
  q.Append();
  q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetAsInteger(9);
  q.Post();
  data::Bookmark added = q.GetBookmark();
  q.First();
  q.GotoBookmark(added);
  EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsInteger(), 9);
  q.CancelUpdates();
  EXPECT_FALSE(q.BookmarkValid(added));
  EXPECT_TRUE(q.BookmarkValid(first));
}

}  // namespace
