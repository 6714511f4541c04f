// The session layer against raw SQLite doing the same work in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/Pareado.h"
#include "platform/db/Ddl.h"
#include "platform/db/Rewrite.h"
#include "platform/db/Session.h"

namespace {

const char* kQuery =
    "SELECT /*PRG #1753*/ N.SEQUENCIAL_NOTA_ENTRADA, N.VALOR_TOTAL, N.NOME FROM KORVA_MAT.NOTA_ENTRADA N "
    "WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
const char* kRawQuery =
    "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.VALOR_TOTAL, N.NOME FROM \"KORVA_MAT.NOTA_ENTRADA\" N "
    "WHERE N.SEQUENCIAL_NOTA_ENTRADA = ?1";
const char* kAll = "SELECT SEQUENCIAL_NOTA_ENTRADA, VALOR_TOTAL, NOME FROM KORVA_MAT.NOTA_ENTRADA";
const char* kRawAll = "SELECT SEQUENCIAL_NOTA_ENTRADA, VALOR_TOTAL, NOME FROM \"KORVA_MAT.NOTA_ENTRADA\"";

struct Data {
  db::Session session{":memory:"};
  Data() {
    db::applyDdl(session,
                 "CREATE TABLE KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10) PRIMARY KEY, "
                 "VALOR_TOTAL NUMBER(15,2), NOME VARCHAR2(60))");
    session.startTransaction();
    for (int i = 1; i <= 10000; ++i)
      session.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA VALUES (:S, :V, :N)",
                      {{"S", i}, {"V", i * 1.25}, {"N", "Fornecedor " + std::to_string(i)}});
    session.commit();
  }
};

Data& data() {
  static Data d;
  return d;
}

void RewriteCachedText(benchmark::State& state) {
  db::sql::rewrite(kQuery);
  for (auto _ : state) benchmark::DoNotOptimize(db::sql::rewrite(kQuery));
}
BENCHMARK(RewriteCachedText);

// One execution of each side of the pair below, out of line for an instruction count of it alone:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*ExecutionOnce*' bench_db
//     --benchmark_filter='PreparedExecution' --benchmark_min_time=0.01
[[gnu::noinline]] void SessionExecutionOnce(db::Session& s, int key) {
  db::Statement st = s.prepare(kQuery);
  st.bind("SEQUENCIAL_NOTA_ENTRADA", key);
  st.next();
  benchmark::DoNotOptimize(st.value(2));
}

[[gnu::noinline]] void RawExecutionOnce(sqlite3_stmt* st, int key) {
  sqlite3_reset(st);
  sqlite3_bind_int64(st, 1, key);
  sqlite3_step(st);
  std::string v(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), size_t(sqlite3_column_bytes(st, 2)));
  benchmark::DoNotOptimize(v);
}

void SessionPreparedExecution(benchmark::State& state) {
  db::Session& s = data().session;
  int key = 1;
  for (auto _ : state) {
    SessionExecutionOnce(s, key);
    key = key % 10000 + 1;
  }
}
BENCHMARK(SessionPreparedExecution);

// A statement kept by its holder (as a query keeps its own), reset and bound again each call.
void SessionKeptStatement(benchmark::State& state) {
  db::Session& s = data().session;
  db::Statement st = s.prepare(kQuery);
  int key = 1;
  for (auto _ : state) {
    st.reset();
    st.bind(1, key);
    st.next();
    std::string v(st.text(2));
    benchmark::DoNotOptimize(v);
    key = key % 10000 + 1;
  }
}
BENCHMARK(SessionKeptStatement);

void RawPreparedExecution(benchmark::State& state) {
  sqlite3* db = data().session.handle();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v3(db, kRawQuery, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  int key = 1;
  for (auto _ : state) {
    RawExecutionOnce(st, key);
    key = key % 10000 + 1;
  }
  sqlite3_finalize(st);
}
BENCHMARK(RawPreparedExecution);

// Both of the above in each iteration, 256 executions a side, taking turns at going first: one
// execution is too short to time alone.
void SessionPreparedOverRaw(benchmark::State& state) {
  db::Session& s = data().session;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v3(s.handle(), kRawQuery, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  int sessionKey = 1, rawKey = 1;
  zv_bench::pareado(
      state, [] {},
      [&] {
        SessionExecutionOnce(s, sessionKey);
        sessionKey = sessionKey % 10000 + 1;
      },
      [&] {
        RawExecutionOnce(st, rawKey);
        rawKey = rawKey % 10000 + 1;
      },
      256);
  sqlite3_finalize(st);
}
BENCHMARK(SessionPreparedOverRaw)->UseManualTime();

void SessionFetch10k(benchmark::State& state) {
  db::Session& s = data().session;
  for (auto _ : state) {
    db::Statement st = s.prepare(kAll);
    double sum = 0;
    size_t chars = 0;
    while (st.next()) {
      sum += st.value(0).asDouble() + st.value(1).asDouble();
      db::Value name = st.value(2);
      chars += name.isNull() ? 0 : 1;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
}
BENCHMARK(SessionFetch10k)->Unit(benchmark::kMicrosecond);

// The same loop with the reads that build no Value.
void SessionFetch10kDirect(benchmark::State& state) {
  db::Session& s = data().session;
  for (auto _ : state) {
    db::Statement st = s.prepare(kAll);
    double sum = 0;
    size_t chars = 0;
    while (st.next()) {
      sum += st.number(0) + st.number(1);
      std::string name(st.text(2));
      chars += name.empty() ? 0 : 1;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
}
BENCHMARK(SessionFetch10kDirect)->Unit(benchmark::kMicrosecond);

void RawFetch10k(benchmark::State& state) {
  sqlite3* db = data().session.handle();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v3(db, kRawAll, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  for (auto _ : state) {
    sqlite3_reset(st);
    double sum = 0;
    size_t chars = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      sum += double(sqlite3_column_int64(st, 0)) + sqlite3_column_double(st, 1);
      std::string name(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), size_t(sqlite3_column_bytes(st, 2)));
      chars += name.empty() ? 0 : 1;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
  sqlite3_finalize(st);
}
BENCHMARK(RawFetch10k)->Unit(benchmark::kMicrosecond);

// Drawing numbers inside an open transaction on a database file. As in Oracle a drawn number is not
// undone by a rollback, so each draw is a write committed apart from the caller's transaction: the
// session commits it on the companion file "<database>-seq" (WAL, synchronous=FULL: the draw is on
// the disk before its number is handed out), after reading the sequence's row in the database. Its
// counterpart is that write alone on raw SQLite: a counter row updated and committed on a file of
// its own, set up as the companion file is, while the caller's transaction stays open on the
// database. RawUpdateCommittedApartUnsynced is the same write without its sync (what a draw cost
// while the companion file ran synchronous=NORMAL): the two raw ones tell what the sync costs.
struct SequenceFile {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zv_bench_seq_" + std::to_string(getpid()));
  std::string path;
  std::string counter;
  SequenceFile() {
    std::filesystem::create_directories(dir);
    path = (dir / "empresa.db").string();
    counter = (dir / "contador.db").string();
    db::Session s(path);
    db::applyDdl(s, "CREATE SEQUENCE KORVA_MAT.SQ_NOTA_ENTRADA START WITH 1 INCREMENT BY 1;"
                    "CREATE TABLE KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA NUMBER(10) PRIMARY KEY, QUANTIDADE NUMBER)");
  }
  ~SequenceFile() { std::filesystem::remove_all(dir); }
};

SequenceFile& sequenceFile() {
  static SequenceFile f;
  return f;
}

void SessionNextvalOnFile(benchmark::State& state) {
  db::Session s(sequenceFile().path);
  s.startTransaction();
  for (auto _ : state)
    benchmark::DoNotOptimize(s.scalar("SELECT KORVA_MAT.SQ_NOTA_ENTRADA.NEXTVAL FROM DUAL").asInt());
  s.commit();
}
BENCHMARK(SessionNextvalOnFile);

// The counter file as the companion file is set up, and its update committed apart.
struct Counter {
  sqlite3* apart = nullptr;
  sqlite3_stmt* st = nullptr;
  explicit Counter(const char* synchronous) {
    sqlite3_open_v2(sequenceFile().counter.c_str(), &apart, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_exec(apart,
                 (std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=") + synchronous +
                  "; CREATE TABLE IF NOT EXISTS COUNTER (NAME TEXT PRIMARY KEY, LAST REAL NOT NULL); "
                  "INSERT OR IGNORE INTO COUNTER VALUES ('KORVA_MAT.SQ_NOTA_ENTRADA', 0)")
                     .c_str(),
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v3(apart, "UPDATE COUNTER SET LAST = LAST + 1 WHERE NAME = 'KORVA_MAT.SQ_NOTA_ENTRADA' RETURNING LAST",
                       -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  }
  ~Counter() {
    sqlite3_finalize(st);
    sqlite3_close(apart);
  }
  // Its own transaction, committed when the statement runs to its end. Stepped past the returned
  // row: a statement reset on its row commits without the WAL's automatic checkpoint (SQLite runs
  // it when a step returns SQLITE_DONE), so its WAL would grow without end and never pay the
  // checkpoints every committed write pays.
  sqlite3_int64 draw() {
    sqlite3_step(st);
    const sqlite3_int64 v = sqlite3_column_int64(st, 0);
    sqlite3_step(st);
    sqlite3_reset(st);
    return v;
  }
};

void rawCommittedApart(benchmark::State& state, const char* synchronous) {
  db::Session s(sequenceFile().path);
  s.startTransaction();
  Counter counter(synchronous);
  for (auto _ : state) benchmark::DoNotOptimize(counter.draw());
  s.commit();
}

void RawUpdateCommittedApart(benchmark::State& state) { rawCommittedApart(state, "FULL"); }
BENCHMARK(RawUpdateCommittedApart);

void RawUpdateCommittedApartUnsynced(benchmark::State& state) { rawCommittedApart(state, "NORMAL"); }
BENCHMARK(RawUpdateCommittedApartUnsynced);

// A save that draws five numbers: five item rows inserted with NEXTVAL in one transaction and
// committed. Its counterpart on raw SQLite: five counter updates committed apart (synced) and five
// inserts of the numbers they gave, committed together on the database file.
void SessionSaveDrawingFive(benchmark::State& state) {
  db::Session s(sequenceFile().path);
  for (auto _ : state) {
    s.startTransaction();
    for (int i = 0; i < 5; ++i)
      s.execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, QUANTIDADE) VALUES (KORVA_MAT.SQ_NOTA_ENTRADA.NEXTVAL, 1)");
    s.commit();
  }
}
BENCHMARK(SessionSaveDrawingFive);

void RawSaveDrawingFive(benchmark::State& state) {
  db::Session s(sequenceFile().path);
  Counter counter("FULL");
  sqlite3* h = s.handle();
  sqlite3_stmt* in = nullptr;
  sqlite3_prepare_v3(h, "INSERT INTO \"KORVA_MAT.ITEM_ENTRADA\" (SEQUENCIAL_ITEM_ENTRADA, QUANTIDADE) VALUES (?1 + 1000000000, 1)",
                     -1, SQLITE_PREPARE_PERSISTENT, &in, nullptr);
  for (auto _ : state) {
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < 5; ++i) {
      sqlite3_bind_int64(in, 1, counter.draw());
      sqlite3_step(in);
      sqlite3_reset(in);
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(in);
}
BENCHMARK(RawSaveDrawingFive);

}  // namespace

BENCHMARK_MAIN();
