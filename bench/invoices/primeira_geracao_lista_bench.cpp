// The first-generation incoming-invoice list over one company's 60 days of entries, and the search of
// one invoice by its key (CHAVE), as the screen runs them, against the very SQL text and values the
// screen sent, stepped straight on SQLite in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/Iterations.h"
#include "bench/invoices/RawBind.h"
#include "database/TestDatabase.h"
#include "database/demo/DemoData.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "platform/data/DbValues.h"
#include "platform/db/Rewrite.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

namespace {

constexpr int kDias = 60;  // the list's own default period

// Adds the generated notes to those loadDemoData put in, in one transaction and through one
// prepared statement, so that even 200,000 rows load quickly. Keys run from 100001 to 100000 +
// quantidade, and ChaveV1Tela and ChaveV1Sqlite count on that range. The text goes to SQLite
// without the rewriter, so the dotted table name is quoted as a single identifier.
void geraNotas(db::Session& s, int quantidade) {
    // Whole days: the dates stored below carry no time of day.
    const double hoje = std::floor(s.now());
    sqlite3* h = s.handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // ?1 and ?7 each fill two columns: the key is also SENHA, and the total is also
    // TOTAL_PRODUTOS.
    if (sqlite3_prepare_v2(h,
                           "INSERT INTO \"KORVA_MAT.NOTA_ENTRADA\" (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR,"
                           " CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL,"
                           " TOTAL_PRODUTOS, SENHA, ORIGEM, CONFERIDA, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA,"
                           " CODIGO_INDICE, TIPO_FRETE, IMPORTADA, ID_MODELO_DOCUMENTO_EFD)"
                           " VALUES (?1, ?2, ?3, ?4, '1', 'NFE', ?5, ?6, ?7, ?7, ?1, 'M', 'N', ?8, 1, 1, 'C', 0, 55)",
                           -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(h));
    static const char* const situacoes[] = {"F", "F", "F", "F", "A", "D", "V", "C", "R", "F"};
    for (int i = 1; i <= quantidade; ++i) {
        const long long seq = 100000 + i;
        // Spreads the entries evenly over today and the 59 days before it: i = 59 falls 59 days
        // back, i = 60 falls on today again.
        const double entrada = hoje - double(i % kDias);
        sqlite3_bind_int64(st, 1, seq);
        sqlite3_bind_int64(st, 2, 101 + i % 5);
        sqlite3_bind_int64(st, 3, database::kDemoCompany);
        sqlite3_bind_int64(st, 4, 500000 + i);
        sqlite3_bind_double(st, 5, entrada - 2);
        sqlite3_bind_double(st, 6, entrada);
        // Values climb by 1.25 from 100 and start over every 9000 notes: i = 1 gives 101.25, i =
        // 8999 gives 11348.75, i = 9000 gives 100 again.
        sqlite3_bind_double(st, 7, 100.0 + (i % 9000) * 1.25);
        // Half of the notes get F (i ending in 0, 1, 2, 3 or 9) and a tenth each of the other five
        // letters. SQLITE_STATIC holds because the literals outlive the statement.
        sqlite3_bind_text(st, 8, situacoes[i % 10], -1, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(h));
        // A stepped statement refuses new bindings until it is reset.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    // Gathers the table statistics after the load, so that the planner weighs its indexes by the
    // rows really there.
    sqlite3_exec(h, "ANALYZE", nullptr, nullptr, nullptr);
}

// One database of generated notes with the list open on it.
struct Base {
    database::TestDatabase t;
    invoices::TF_Nota_Entrada* lista = nullptr;
    int quantidade;

    // The order matters: the session is registered, configured, given its company and filled
    // before the form is created and shown on it.
    explicit Base(int n) : quantidade(n) {
        db::registerDatabase("Data_Base", t.session());
        database::loadDemoData(t.session());
        t.session().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
        t.session().setCompany(database::kDemoCompany);
        geraNotas(t.session(), n);
        lista = invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr);
        lista->Show();
    }
    // Frees the form while the session is still alive: t is a member, so it is destroyed only
    // after this body.
    ~Base() {
        if (lista) lista->Free();
    }
    // One invoice by its key, whatever its dates.
    void abreChave(long long seq) {
        data::Query& q = lista->Q_Nota_Entrada;
        // The query is closed first so that Open runs it again with the new key. The key passes as
        // a double, which holds integers of this size exactly.
        q.Close();
        q.ParamByName("CHAVE").SetAsFloat(double(seq));
        q.Open();
    }
};

std::unique_ptr<Base> atual;

// Google Benchmark may call a benchmark function several times while it settles the iteration
// count, so the loaded database is kept between calls and rebuilt only when the size changes. The
// old one is reset before the new one is made, because both register under the same name,
// "Data_Base".
Base& base(int n) {
    if (!atual || atual->quantidade != n) {
        atual.reset();
        // Errors that reach the application's handler are thrown again, so a failing screen is not
        // timed as if it had worked.
        ui::application().SetOnException([](ui::Component*, const std::exception& e) { throw std::runtime_error(e.what()); });
        atual = std::make_unique<Base>(n);
    }
    return *atual;
}

// The text the screen's query last ran (its blocks applied) and its values, on the same connection.
sqlite3_stmt* mesmaConsulta(Base& b) {
    data::Query& q = b.lista->Q_Nota_Entrada;
    auto r = db::sql::rewrite(q.SQL().Text());
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(b.t.session().handle(), r->text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(b.t.session().handle()));
    // params lists the names in binding order; SQLite numbers its parameters from 1, hence i + 1.
    for (std::size_t i = 0; i < r->params.size(); ++i) {
        const data::Param& p = q.ParamByName(r->params[i]);
        bindRaw(st, int(i + 1), data::ToDbValue(p.Value(), p.DataType));
    }
    return st;
}

// Reads each column by its stored type, so that fetching the values is part of the cost, and folds
// them into a sum that the caller can keep alive. A row of 5, 0.0, 'ab' and null adds 1 + 0 + 2 +
// 0 = 3.
long long percorre(sqlite3_stmt* st) {
    long long lidos = 0;
    const int colunas = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < colunas; ++c) {
            switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: lidos += sqlite3_column_int64(st, c) != 0; break;
                case SQLITE_FLOAT: lidos += sqlite3_column_double(st, c) != 0; break;
                case SQLITE_TEXT: lidos += sqlite3_column_bytes(st, c); break;
                default: break;
            }
        }
    // Rewinds for the next pass; a reset keeps the bound values, so nothing has to be bound again.
    sqlite3_reset(st);
    return lidos;
}

// "Executa Consulta" with the default period and every status.
void ListaV1Tela(benchmark::State& state) {
    Base& b = base(int(state.range(0)));
    for (auto _ : state) {
        b.lista->b_executaClick(nullptr);
        benchmark::DoNotOptimize(b.lista->Q_Nota_Entrada.RecordCount());
    }
    state.counters["linhas"] = b.lista->Q_Nota_Entrada.RecordCount();
}

void ListaV1Sqlite(benchmark::State& state) {
    Base& b = base(int(state.range(0)));
    // One untimed run of the screen gives the query its text and values. The statement is also
    // prepared outside the loop, so only stepping and reading are timed.
    b.lista->b_executaClick(nullptr);
    sqlite3_stmt* st = mesmaConsulta(b);
    for (auto _ : state) benchmark::DoNotOptimize(percorre(st));
    sqlite3_finalize(st);
}

void ChaveV1Tela(benchmark::State& state) {
    Base& b = base(int(state.range(0)));
    // A key from the middle of the generated range: 20,000 notes give 110000.
    const long long seq = 100000 + b.quantidade / 2;
    for (auto _ : state) {
        b.abreChave(seq);
        benchmark::DoNotOptimize(b.lista->Q_Nota_Entrada.RecordCount());
    }
    // Checked once after the loop, on the result the last search left open.
    if (b.lista->Q_Nota_Entrada.RecordCount() != 1) state.SkipWithError("a chave não achou a nota");
}

void ChaveV1Sqlite(benchmark::State& state) {
    Base& b = base(int(state.range(0)));
    b.abreChave(100000 + b.quantidade / 2);
    sqlite3_stmt* st = mesmaConsulta(b);
    for (auto _ : state) benchmark::DoNotOptimize(percorre(st));
    sqlite3_finalize(st);
}

// Sizes in order, each built once.
BENCHMARK(ChaveV1Tela)->Arg(zv_bench::size(20000, 100))->Unit(benchmark::kMicrosecond);
// base() keeps a single size, so mixing the sizes in this list would load the notes again at every
// change.
BENCHMARK(ChaveV1Sqlite)->Arg(zv_bench::size(20000, 100))->Unit(benchmark::kMicrosecond);
BENCHMARK(ListaV1Tela)->Arg(zv_bench::size(200000, 300))->Unit(benchmark::kMillisecond);
BENCHMARK(ListaV1Sqlite)->Arg(zv_bench::size(200000, 300))->Unit(benchmark::kMillisecond);
BENCHMARK(ChaveV1Tela)->Arg(zv_bench::size(200000, 300))->Unit(benchmark::kMicrosecond);
BENCHMARK(ChaveV1Sqlite)->Arg(zv_bench::size(200000, 300))->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    atual.reset();  // the list closes while the routines it calls on destroy are still there
    benchmark::Shutdown();
}
