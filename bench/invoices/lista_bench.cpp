// The incoming-invoice list and the access-key search as the screen runs them, against the very
// SQL text and values the screen sent, stepped straight on SQLite in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/Iterations.h"
#include "bench/invoices/RawBind.h"
#include "database/TestDatabase.h"
#include "database/demo/DemoData.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/data/DbValues.h"
#include "platform/db/Rewrite.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

namespace {

constexpr int kDiasGerados = 1095;  // three years of entries, so 60 days hold about 1/18 of them

std::string chave(long long n) {
    std::string numero = std::to_string(n);
    return "3524011234567800019555001" + std::string(19 - numero.size(), '0') + numero;
}

void geraNotas(db::Session& s, int quantidade) {
    const double hoje = std::floor(s.now());
    sqlite3* h = s.handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h,
                           "INSERT INTO \"KORVA_MAT.NOTA_ENTRADA\" (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR,"
                           " CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL,"
                           " TOTAL_PRODUTOS, SENHA, ORIGEM, CONFERIDA, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA,"
                           " CODIGO_INDICE, CHAVE_ACESSO_NFE, TIPO_FRETE, IMPORTADA, ID_MODELO_DOCUMENTO_EFD)"
                           " VALUES (?1, ?2, ?3, ?4, '1', 'NFE', ?5, ?6, ?7, ?7, ?1, 'M', 'N', ?8, 1, 1, ?9, 'C', 0, 55)",
                           -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(h));
    static const char* const situacoes[] = {"F", "F", "F", "F", "A", "D", "V", "O", "L", "C"};
    for (int i = 1; i <= quantidade; ++i) {
        const long long seq = 100000 + i;
        const double entrada = hoje - double(i % kDiasGerados);
        sqlite3_bind_int64(st, 1, seq);
        sqlite3_bind_int64(st, 2, 101 + i % 5);
        sqlite3_bind_int64(st, 3, database::kDemoCompany);
        sqlite3_bind_int64(st, 4, 500000 + i);
        sqlite3_bind_double(st, 5, entrada - 2);
        sqlite3_bind_double(st, 6, entrada);
        sqlite3_bind_double(st, 7, 100.0 + (i % 9000) * 1.25);
        sqlite3_bind_text(st, 8, situacoes[i % 10], -1, SQLITE_STATIC);
        const std::string k = chave(seq);
        sqlite3_bind_text(st, 9, k.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(h));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "ANALYZE", nullptr, nullptr, nullptr);
}

// One database of generated notes with the list open on it.
struct Base {
    database::TestDatabase t;
    invoices::TF_Nota_Entrada_Novo* lista = nullptr;
    int quantidade;

    explicit Base(int n) : quantidade(n) {
        db::registerDatabase("Data_Base", t.session());
        database::loadDemoData(t.session());
        t.session().setCompany(database::kDemoCompany);
        geraNotas(t.session(), n);
        lista = ui::createForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
        lista->Show();
    }
    ~Base() {
        if (lista) lista->Free();
    }

    void pesquisaLista() {
        lista->ComboCampo->SetItemIndex(0);
        lista->Word_Search->SetText("");
    }
    void pesquisaChave(long long seq) {
        lista->ComboCampo->SetItemIndex(1);
        lista->Word_Search->SetText(chave(seq));
    }
};

// One base per size, each built once: interleaved repetitions move between them. The list and
// what it calls reach their database by the registered name, so that name follows the base in use.
std::map<int, std::unique_ptr<Base>> bases;

Base& base(int n) {
    std::unique_ptr<Base>& b = bases[n];
    if (!b) {
        ui::application().SetOnException([](ui::Component*, const std::exception& e) { throw std::runtime_error(e.what()); });
        b = std::make_unique<Base>(n);
    }
    db::registerDatabase("Data_Base", b->t.session());
    return *b;
}

// The text and values the screen's query last ran with, prepared on the same connection. The values
// are those the dataset hands the session (each parameter's typed value), bound again before every
// run as the screen binds them before each search.
struct MesmaConsulta {
    sqlite3_stmt* st = nullptr;
    std::vector<db::Value> valores;

    explicit MesmaConsulta(Base& b) {
        data::Query& q = b.lista->Q_Nota_Entrada;
        auto r = db::sql::rewrite(q.SQL().Text());
        if (sqlite3_prepare_v3(b.t.session().handle(), r->text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(b.t.session().handle()));
        for (const std::string& nome : r->params) {
            const data::Param& p = q.ParamByName(nome);
            valores.push_back(data::ToDbValue(p.TypedValue(), p.DataType));
        }
    }
    ~MesmaConsulta() { sqlite3_finalize(st); }
    MesmaConsulta(const MesmaConsulta&) = delete;
    MesmaConsulta& operator=(const MesmaConsulta&) = delete;

    sqlite3_stmt* liga() {
        for (std::size_t i = 0; i < valores.size(); ++i) bindRaw(st, int(i + 1), valores[i]);
        return st;
    }
};

// Reads every column of every row, as a grid would.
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
    sqlite3_reset(st);
    return lidos;
}

// One search of each side is a function of its own, for an instruction count of it alone:
//   valgrind --tool=callgrind --toggle-collect='*buscaNaTela*' bench_invoices
//     --benchmark_filter='ChaveTela/200000$' --benchmark_min_time=0.000000001 --benchmark_repetitions=5
//   (one command line; '*buscaNoSqlite*' and ChaveSqlite for the other side: five searches each)
[[gnu::noinline]] int buscaNaTela(Base& b) {
    b.lista->btnLocalizaClick(nullptr);
    return b.lista->Q_Nota_Entrada.RecordCount();
}

[[gnu::noinline]] long long buscaNoSqlite(MesmaConsulta& c) { return percorre(c.liga()); }

void ListaTela(benchmark::State& state) {
    Base& b = base(int(state.range(0)));
    b.pesquisaLista();
    for (auto _ : state) benchmark::DoNotOptimize(buscaNaTela(b));
    state.counters["linhas"] = b.lista->Q_Nota_Entrada.RecordCount();
}

// The dataset alone, reopened with the same text and values: what the data layer adds.
void ListaConsulta(benchmark::State& state) {
    Base& b = base(int(state.range(0)));
    b.pesquisaLista();
    b.lista->btnLocalizaClick(nullptr);
    data::Query& q = b.lista->Q_Nota_Entrada;
    for (auto _ : state) {
        q.Close();
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    }
}

void ListaSqlite(benchmark::State& state) {
    Base& b = base(int(state.range(0)));
    b.pesquisaLista();
    b.lista->btnLocalizaClick(nullptr);
    MesmaConsulta c(b);
    for (auto _ : state) benchmark::DoNotOptimize(buscaNoSqlite(c));
}

// Both sides search once before they are timed: the raw side prepares its statement from the
// screen's search, so the screen's first timed search must not be the one that prepares its own (the
// list benchmarks of the same base leave the list's text on the query).
void ChaveTela(benchmark::State& state) {
    Base& b = base(int(state.range(0)));
    b.pesquisaChave(100000 + b.quantidade / 2);
    b.lista->btnLocalizaClick(nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(buscaNaTela(b));
    if (b.lista->Q_Nota_Entrada.RecordCount() != 1) state.SkipWithError("a chave não achou a nota");
}

void ChaveSqlite(benchmark::State& state) {
    Base& b = base(int(state.range(0)));
    b.pesquisaChave(100000 + b.quantidade / 2);
    b.lista->btnLocalizaClick(nullptr);
    MesmaConsulta c(b);
    for (auto _ : state) benchmark::DoNotOptimize(buscaNoSqlite(c));
}

// The search and its raw counterpart in turn within each iteration, so that a busy machine, or a
// heap and caches left in another state by what ran before, slow both alike: timed in separate
// runs, the medians of this pair have read anywhere from 0.67x to 1.4x on a shared machine, with the
// same statement, values, plan and instruction counts on either side. The time is the screen's part
// alone; the counter "razao" is its time over the raw part's in the same iterations (bench/pairs.tsv
// names ChaveSqlite).
void ChaveSobreConsulta(benchmark::State& state) {
    Base& b = base(int(state.range(0)));
    b.pesquisaChave(100000 + b.quantidade / 2);
    b.lista->btnLocalizaClick(nullptr);
    MesmaConsulta c(b);
    using relogio = std::chrono::steady_clock;
    double consultaSo = 0, telaSo = 0;
    for (auto _ : state) {
        const auto t0 = relogio::now();
        benchmark::DoNotOptimize(buscaNoSqlite(c));
        const auto t1 = relogio::now();
        benchmark::DoNotOptimize(buscaNaTela(b));
        const auto t2 = relogio::now();
        const double parteTela = std::chrono::duration<double>(t2 - t1).count();
        consultaSo += std::chrono::duration<double>(t1 - t0).count();
        telaSo += parteTela;
        state.SetIterationTime(parteTela);
    }
    if (b.lista->Q_Nota_Entrada.RecordCount() != 1) state.SkipWithError("a chave não achou a nota");
    state.counters["razao"] = consultaSo > 0 ? telaSo / consultaSo : 0;
}

BENCHMARK(ChaveTela)->Arg(zv_bench::size(20000, 100))->Unit(benchmark::kMicrosecond);
BENCHMARK(ChaveSqlite)->Arg(zv_bench::size(20000, 100))->Unit(benchmark::kMicrosecond);
BENCHMARK(ChaveSobreConsulta)->Arg(zv_bench::size(20000, 100))->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ListaTela)->Arg(zv_bench::size(200000, 300))->Unit(benchmark::kMillisecond);
BENCHMARK(ListaConsulta)->Arg(zv_bench::size(200000, 300))->Unit(benchmark::kMillisecond);
BENCHMARK(ListaSqlite)->Arg(zv_bench::size(200000, 300))->Unit(benchmark::kMillisecond);
BENCHMARK(ChaveTela)->Arg(zv_bench::size(200000, 300))->Unit(benchmark::kMicrosecond);
BENCHMARK(ChaveSqlite)->Arg(zv_bench::size(200000, 300))->Unit(benchmark::kMicrosecond);
BENCHMARK(ChaveSobreConsulta)->Arg(zv_bench::size(200000, 300))->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bases.clear();  // the lists close while the routines they call on destroy are still there
    benchmark::Shutdown();
}
