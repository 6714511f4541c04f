// Opening and walking 100,000 rows of 10 columns, every field read by name, against the same walk
// on raw SQLite over the same database in the same run. On a shared machine compare medians of
// interleaved repetitions:
//   bench_data_walk --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true
// One walk of each is a function of its own, for an instruction count of it alone (RawWalk,
// RawWalkTexts, StatementWalk, OpenRows; the two walks by name run in Walk<...>, named after their caller):
//   valgrind --tool=callgrind --toggle-collect='*Walk<*WalkByName*' bench_data_walk
//     --benchmark_filter='QueryByName$' --benchmark_min_time=0.000000001   (one command line)
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "bench/Iterations.h"
#include "bench/Pareado.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"

namespace {

const int kRows = zv_bench::size(100000, 1000);
const char* kSelect =
    "SELECT SEQUENCIAL, NUMERO, SERIE, FORNECEDOR, CIDADE, SITUACAO, VALOR, PESO, EMISSAO, ENTRADA "
    "FROM KORVA_MAT.BENCH_NOTA";

db::Session& Database() {
  static std::unique_ptr<db::Session> s = [] {
    auto session = std::make_unique<db::Session>(":memory:");
    session->execute(
        "CREATE TABLE KORVA_MAT.BENCH_NOTA (SEQUENCIAL NUMBER(10), NUMERO NUMBER(10), SERIE VARCHAR2(3), "
        "FORNECEDOR VARCHAR2(60), CIDADE VARCHAR2(40), SITUACAO VARCHAR2(1), VALOR NUMBER(15,2), "
        "PESO NUMBER(15,4), EMISSAO DATE, ENTRADA DATE)");
    sqlite3* h = session->handle();
    sqlite3_exec(h, "CREATE INDEX IX_BENCH_NOTA ON \"KORVA_MAT.BENCH_NOTA\" (SEQUENCIAL)", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO \"KORVA_MAT.BENCH_NOTA\" VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
      std::string fornecedor = "FORNECEDOR DE CARNES " + std::to_string(i % 977);
      std::string cidade = "CIDADE " + std::to_string(i % 101);
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_int(st, 2, 100000 + i);
      sqlite3_bind_text(st, 3, "1", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 4, fornecedor.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 5, cidade.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 6, i % 3 ? "P" : "F", -1, SQLITE_STATIC);
      sqlite3_bind_double(st, 7, i * 1.25);
      sqlite3_bind_double(st, 8, i * 0.5);
      sqlite3_bind_double(st, 9, 45000 + i % 365);
      sqlite3_bind_double(st, 10, 45000.5 + i % 365);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return session;
  }();
  return *s;
}

// The statement both raw walks step through, every column of every row.
sqlite3_stmt* PreparaPasseio(sqlite3* h) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h,
                     "SELECT SEQUENCIAL, NUMERO, SERIE, FORNECEDOR, CIDADE, SITUACAO, VALOR, PESO, EMISSAO, "
                     "ENTRADA FROM \"KORVA_MAT.BENCH_NOTA\"",
                     -1, &st, nullptr);
  return st;
}

// Every row's numbers summed and its texts handed to `texto`, which gives back how many bytes it
// took; inlined into each counterpart so that an instruction count names the counterpart.
template <class Texto>
[[gnu::always_inline]] inline void Passeio(sqlite3* h, Texto texto) {
  sqlite3_stmt* st = PreparaPasseio(h);
  double sum = 0;
  size_t chars = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c : {0, 1, 6, 7, 8, 9}) sum += sqlite3_column_double(st, c);
    for (int c : {2, 3, 4, 5}) {
      const unsigned char* t = sqlite3_column_text(st, c);
      chars += t ? texto(t, size_t(sqlite3_column_bytes(st, c))) : 0;
    }
  }
  sqlite3_finalize(st);
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(chars);
}

[[gnu::noinline]] void RawWalk(sqlite3* h) {
  Passeio(h, [](const unsigned char*, size_t n) { return n; });
}

void RawSqlite(benchmark::State& state) {
  sqlite3* h = Database().handle();
  for (auto _ : state) RawWalk(h);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The same walk taking each text as a string of its own, as AsString hands it out: the counterpart
// of the walk by name, whose every text read is such a copy (QueryByNameValues reads them in place).
[[gnu::noinline]] void RawWalkTexts(sqlite3* h) {
  Passeio(h, [](const unsigned char* t, size_t n) {
    std::string text(reinterpret_cast<const char*>(t), n);
    benchmark::DoNotOptimize(text.data());
    return text.size();
  });
}

void RawSqliteTexts(benchmark::State& state) {
  sqlite3* h = Database().handle();
  for (auto _ : state) RawWalkTexts(h);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Opens the query and walks it, every number read by name and the texts as `textBytes` reads them.
template <class TextBytes>
void Walk(db::Session& s, TextBytes textBytes) {
  data::Query q("Q_Bench", s);
  q.SQL().Add(kSelect);
  q.Open();
  double sum = 0;
  size_t chars = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    sum += q.FieldByName("SEQUENCIAL").AsFloat() + q.FieldByName("NUMERO").AsFloat() +
           q.FieldByName("VALOR").AsFloat() + q.FieldByName("PESO").AsFloat() +
           q.FieldByName("EMISSAO").AsDateTime().serial + q.FieldByName("ENTRADA").AsDateTime().serial;
    chars += textBytes(q);
  }
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(chars);
}

[[gnu::noinline]] void WalkByName(db::Session& s) {
  Walk(s, [](data::Query& q) {
    return q.FieldByName("SERIE").AsString().size() + q.FieldByName("FORNECEDOR").AsString().size() +
           q.FieldByName("CIDADE").AsString().size() + q.FieldByName("SITUACAO").AsString().size();
  });
}

void QueryByName(benchmark::State& state) {
  db::Session& s = Database();
  for (auto _ : state) WalkByName(s);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The same walk through the database layer alone (statement stepping and typed values).
[[gnu::noinline]] void StatementWalk(db::Session& s) {
  db::Statement st = s.prepare(kSelect);
  double sum = 0;
  size_t chars = 0;
  while (st.next()) {
    for (int c : {0, 1, 6, 7, 8, 9}) sum += st.value(c).asDouble();
    for (int c : {2, 3, 4, 5}) chars += st.value(c).asString().size();
  }
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(chars);
}

void SessionStatement(benchmark::State& state) {
  db::Session& s = Database();
  for (auto _ : state) StatementWalk(s);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Reading by reference (Value()) instead of text copies, as grids and reports do.
[[gnu::noinline]] void WalkByValues(db::Session& s) {
  Walk(s, [](data::Query& q) {
    size_t chars = 0;
    for (const char* name : {"SERIE", "FORNECEDOR", "CIDADE", "SITUACAO"})
      if (const std::string* text = q.FieldByName(name).Value().StringPtr()) chars += text->size();
    return chars;
  });
}

void QueryByNameValues(benchmark::State& state) {
  db::Session& s = Database();
  for (auto _ : state) WalkByValues(s);
  state.SetItemsProcessed(state.iterations() * kRows);
}

[[gnu::noinline]] void OpenRows(db::Session& s) {
  data::Query q("Q_Bench", s);
  q.SQL().Add(kSelect);
  q.Open();
  benchmark::DoNotOptimize(q.RecordCount());
}

void QueryOpenOnly(benchmark::State& state) {
  db::Session& s = Database();
  for (auto _ : state) OpenRows(s);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// One row by key, the query re-opened with the same text and a new value: the fixed cost of an open.
const char* kByKey =
    "SELECT SEQUENCIAL, NUMERO, SERIE, FORNECEDOR, CIDADE, SITUACAO, VALOR, PESO, EMISSAO, ENTRADA, "
    "VALOR * 2 DOBRO, NVL(PESO, 0) PESO_LIQUIDO FROM KORVA_MAT.BENCH_NOTA WHERE SEQUENCIAL = :SEQUENCIAL";

// One reopen of each side, out of line for an instruction count of it alone:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*ReopenOnce*' bench_data_walk
//     --benchmark_filter='ReopenByKey' --benchmark_min_time=0.01
// The raw side reads each cell's value by its type (the number, or the text and its bytes), as any
// reader of the row must; its types and sizes alone are not the row.
[[gnu::noinline]] void RawReopenOnce(sqlite3_stmt* st, int key) {
  sqlite3_reset(st);
  sqlite3_bind_double(st, 1, key);
  size_t read = 0;
  double sum = 0;
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < 12; ++c) switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER: sum += double(sqlite3_column_int64(st, c)); break;
        case SQLITE_FLOAT: sum += sqlite3_column_double(st, c); break;
        case SQLITE_TEXT: {
          const unsigned char* t = sqlite3_column_text(st, c);
          read += t ? size_t(sqlite3_column_bytes(st, c)) + t[0] : 0;
          break;
        }
        default: ++read;
      }
  benchmark::DoNotOptimize(read);
  benchmark::DoNotOptimize(sum);
}

[[gnu::noinline]] void QueryReopenOnce(data::Query& q, int key) {
  q.Close();
  q.ParamByName("SEQUENCIAL").SetAsInteger(key);
  q.Open();
  benchmark::DoNotOptimize(q.RecordCount());
}

// The by-key statement prepared straight on the engine, as the raw side keeps it.
sqlite3_stmt* RawByKey() {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v3(Database().handle(),
                     "SELECT SEQUENCIAL, NUMERO, SERIE, FORNECEDOR, CIDADE, SITUACAO, VALOR, PESO, EMISSAO, ENTRADA, "
                     "VALOR * 2 DOBRO, COALESCE(PESO, 0) PESO_LIQUIDO FROM \"KORVA_MAT.BENCH_NOTA\" WHERE SEQUENCIAL = ?1",
                     -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  return st;
}

void RawReopenByKey(benchmark::State& state) {
  sqlite3_stmt* st = RawByKey();
  int key = 0;
  for (auto _ : state) {
    RawReopenOnce(st, key);
    key = (key + 7919) % kRows;
  }
  sqlite3_finalize(st);
}

void QueryReopenByKey(benchmark::State& state) {
  data::Query q("Q_Bench", Database());
  q.SQL().Add(kByKey);
  int key = 0;
  for (auto _ : state) {
    QueryReopenOnce(q, key);
    key = (key + 7919) % kRows;
  }
}

// Both of the above in each iteration, 256 reopens a side, taking turns at going first: one reopen is
// too short to time alone.
void QueryReopenOverRaw(benchmark::State& state) {
  sqlite3_stmt* st = RawByKey();
  data::Query q("Q_Bench", Database());
  q.SQL().Add(kByKey);
  int queryKey = 0, rawKey = 0;
  zv_bench::pareado(
      state, [] {},
      [&] {
        QueryReopenOnce(q, queryKey);
        queryKey = (queryKey + 7919) % kRows;
      },
      [&] {
        RawReopenOnce(st, rawKey);
        rawKey = (rawKey + 7919) % kRows;
      },
      256);
  sqlite3_finalize(st);
}

// The same with the text set again each time to one of two texts, as a screen switching searches.
void QueryReopenSwitchingTexts(benchmark::State& state) {
  data::Query q("Q_Bench", Database());
  const std::string texts[] = {kByKey, std::string(kByKey) + " AND 1 = 1"};
  int key = 0, turn = 0;
  for (auto _ : state) {
    q.SQL().SetText(texts[turn ^= 1]);
    q.ParamByName("SEQUENCIAL").SetAsInteger(key);
    q.Open();
    benchmark::DoNotOptimize(q.RecordCount());
    key = (key + 7919) % kRows;
  }
}

BENCHMARK(RawReopenByKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(QueryReopenByKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(QueryReopenSwitchingTexts)->Unit(benchmark::kMicrosecond);
BENCHMARK(QueryReopenOverRaw)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RawSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSqliteTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(SessionStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(QueryOpenOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(QueryByNameValues)->Unit(benchmark::kMillisecond);
BENCHMARK(QueryByName)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
