// Writing 10,000 invoice items through the session, whose tables keep their declared column types,
// against raw SQLite writing the same rows into the same table, which checks nothing.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/Iterations.h"
#include "bench/Pareado.h"
#include "database/TestDatabase.h"
#include "platform/db/Session.h"

namespace {

const int kRows = zv_bench::size(10000, 100);

const char* kInsert =
    "INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, "
    "CODIGO_MATERIAL, NOME_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE_UND, CODIGO_UNIDADE_MEDIDA, VALOR_UNITARIO_ITEM, "
    "VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, CODIGO_SITUACAO_TRIBUTARIA, ICMS, BASE_CALCULO_ICMS, VALOR_ICMS_NFE, "
    "VALOR_IPI, CREDITA_ICMS, CODIGO_NATUREZA_OPERACAO) VALUES (:SEQ, :NOTA, :EMPRESA, :MATERIAL, :NOME, :ALMOX, "
    ":QTD, :UNIDADE, :UNITARIO, :MERCADORIA, :DESCONTO, :CST, :ICMS, :BASE, :VALOR_ICMS, :IPI, :CREDITA, :NATUREZA)";

struct Row {
  std::vector<db::Value> values;
};

// Item i as an import writes it: rounded values (`rounded`) or the raw products of quantities and
// rates, which the table rounds.
std::vector<Row> rows(bool rounded) {
  std::vector<Row> out;
  out.reserve(kRows);
  for (int i = 1; i <= kRows; ++i) {
    const double qtd = 1 + i % 37;
    const double unitario = 10.25 + (i % 100) * 0.5;
    const double mercadoria = qtd * unitario;
    const double base = mercadoria * 0.8765;
    const double icms = base * 0.12;
    auto r = [&](double v) { return rounded ? double(std::llround(v * 100)) / 100 : v; };
    out.push_back({{i, 1 + i / 20, 1, 1000 + i % 500, "MATERIAL DE ENTRADA " + std::to_string(i), 3, qtd, "KG",
                    unitario, r(mercadoria), 0.0, "000", 12.0, r(base), r(icms), r(base * 0.05), 1, 5101}});
  }
  return out;
}

// One iteration each, kept out of line so that an instruction count can be taken on it alone
// (valgrind --tool=callgrind --toggle-collect='*SessionRows*').
[[gnu::noinline]] void SessionRows(db::Session& s, const std::vector<Row>& data) {
  s.startTransaction();
  db::Statement st = s.prepare(kInsert);
  for (const Row& row : data) {
    st.reset();
    for (std::size_t c = 0; c < row.values.size(); ++c) st.bind(int(c + 1), row.values[c]);
    st.execute();
  }
  s.rollback();
}

[[gnu::noinline]] void RawRows(sqlite3* db, sqlite3_stmt* st, const std::vector<Row>& data) {
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (const Row& row : data) {
    sqlite3_reset(st);
    for (std::size_t c = 0; c < row.values.size(); ++c) {
      const db::Value& v = row.values[c];
      const int k = int(c + 1);
      switch (v.type()) {
        case db::ValueType::Integer: sqlite3_bind_int64(st, k, v.asInt()); break;
        case db::ValueType::Float: sqlite3_bind_double(st, k, v.asDouble()); break;
        case db::ValueType::Text: {
          const std::string text = v.asString();
          sqlite3_bind_text(st, k, text.data(), int(text.size()), SQLITE_TRANSIENT);
          break;
        }
        default: sqlite3_bind_null(st, k);
      }
    }
    sqlite3_step(st);
  }
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SessionInsert(benchmark::State& state, bool rounded) {
  database::TestDatabase t;
  const std::vector<Row> data = rows(rounded);
  for (auto _ : state) SessionRows(t.session(), data);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The insert prepared straight on the engine, kept for the benchmark's run.
struct RawStatement {
  explicit RawStatement(sqlite3* db) {
    std::string sql = kInsert;
    sql.replace(sql.find("KORVA_MAT.ITEM_ENTRADA"), 22, "\"KORVA_MAT.ITEM_ENTRADA\"");
    sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  }
  ~RawStatement() { sqlite3_finalize(st); }
  sqlite3_stmt* st = nullptr;
};

void RawInsert(benchmark::State& state, bool rounded) {
  database::TestDatabase t;
  sqlite3* db = t.session().handle();
  RawStatement raw(db);
  const std::vector<Row> data = rows(rounded);
  for (auto _ : state) RawRows(db, raw.st, data);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Both of the above on one database in each iteration, taking turns at going first.
void SessionInsertOverRaw(benchmark::State& state, bool rounded) {
  database::TestDatabase t;
  sqlite3* db = t.session().handle();
  RawStatement raw(db);
  const std::vector<Row> data = rows(rounded);
  zv_bench::pareado(
      state, [] {}, [&] { SessionRows(t.session(), data); }, [&] { RawRows(db, raw.st, data); });
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK_CAPTURE(SessionInsert, rounded, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RawInsert, rounded, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SessionInsert, unrounded, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RawInsert, unrounded, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SessionInsertOverRaw, rounded, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SessionInsertOverRaw, unrounded, false)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
