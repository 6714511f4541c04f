// The invoice header shown for an invoice with 1,000 items and 200 payable titles (FormShow, first
// tab), against the very statements that show ran, with their values, stepped straight on SQLite in
// the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/Iterations.h"
#include "bench/invoices/NotaPropria.h"
#include "database/TestDatabase.h"
#include "database/demo/DemoData.h"
#include "invoices/header/CabecalhoNotaEntrada.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/ui/Application.h"

namespace {

const int kItens = zv_bench::size(1000, 10);
const int kTitulos = zv_bench::size(200, 4);
double kNota = 0;  // the benchmark's own note (NotaPropria.h)

// Works on the session's own connection in one transaction and leaves the new note's number in
// kNota. Base calls it after the demo data is loaded and before the list opens, so that the list's
// query can find the note.
void gera(db::Session& s) {
    sqlite3* h = s.handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    const bench_notas::NotaPropria propria = bench_notas::criaNotaPropria(h, 1);
    kNota = propria.nota;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO \"KORVA_MAT.ITEM_ENTRADA\" (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                       " CODIGO_NATUREZA_OPERACAO, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, VALOR_DESCONTO_ITEM, DESCONTO_NOTA,"
                       " DESPESAS_ACESSORIAS) VALUES (?1, ?2, ?3, 1102, ?4, 2.5, ?4 * 2.5, 0, 0, 0)",
                       -1, &st, nullptr);
    for (int i = 1; i <= kItens; ++i) {
        sqlite3_bind_int64(st, 1, propria.primeiroItem + i);
        sqlite3_bind_double(st, 2, kNota);
        // Items share 50 material codes in turn: i = 49 takes the last one and i = 50 wraps to the
        // first. The loop below that inserts the materials covers the same 50, so both numbers
        // must change together.
        sqlite3_bind_int64(st, 3, bench_notas::kPrimeiroMaterial + i % 50);
        // Quantities run from 1 to 7 and the statement derives the total from them: i = 6 gives 7
        // and 17.5, i = 7 gives 1 and 2.5.
        sqlite3_bind_double(st, 4, 1 + i % 7);
        if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(h));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(h,
                       "INSERT INTO \"KORVA_FIN.TITULO_PAGAR\" (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                       " NUMERO_TITULO, VALOR, DATA_VENCIMENTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (?1, 1, 102, ?2, 10.5, ?3, ?4)",
                       -1, &st, nullptr);
    for (int i = 1; i <= kTitulos; ++i) {
        sqlite3_bind_int64(st, 1, propria.primeiroTitulo + i);
        const std::string numero = "9017/" + std::to_string(i);
        sqlite3_bind_text(st, 2, numero.c_str(), -1, SQLITE_TRANSIENT);
        // Dates count in days, so the titles fall due 30 days apart: the first 30 days from now,
        // the third 90.
        sqlite3_bind_double(st, 3, s.now() + i * 30);
        sqlite3_bind_double(st, 4, kNota);
        if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(h));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    for (int m = bench_notas::kPrimeiroMaterial; m < bench_notas::kPrimeiroMaterial + 50; ++m)
        s.execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO, UNIDADE) VALUES (:M, 'MATERIAL ' || :M, 'KG')",
                  {{"M", m}});
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    // Statistics are gathered once all rows are in, so that the planner knows these table sizes
    // when later statements are prepared.
    sqlite3_exec(h, "ANALYZE", nullptr, nullptr, nullptr);
}

// The statements a show runs, as SQLite received them with their values, without the ones the
// stored routines run inside them (the outer statement runs those again).
struct Gravador {
    std::vector<std::string> textos;
    bool ativo = false;
    static int rastro(unsigned, void* ctx, void* p, void*) {
        auto* g = static_cast<Gravador*>(ctx);
        auto* st = static_cast<sqlite3_stmt*>(p);
        if (!g->ativo) return 0;
        sqlite3* h = sqlite3_db_handle(st);
        // Another statement of the connection that has been stepped and not yet finished or reset
        // counts as the outer one, so st is skipped even when that other one is just a half-read
        // select.
        for (sqlite3_stmt* o = sqlite3_next_stmt(h, nullptr); o; o = sqlite3_next_stmt(h, o))
            if (o != st && sqlite3_stmt_busy(o)) return 0;
        // The expanded text carries the bound values as literals, so a copy prepared from it needs
        // no binding. SQLite hands the string over to the caller, which copies it and must release
        // it with sqlite3_free.
        if (char* t = sqlite3_expanded_sql(st)) {
            g->textos.emplace_back(t);
            sqlite3_free(t);
        }
        return 0;
    }
};

struct Base {
    database::TestDatabase t;
    invoices::TF_Nota_Entrada_Novo* lista = nullptr;
    invoices::TF_Nota_Entrada_Detalhe_Novo* cab = nullptr;
    Gravador gravador;
    std::vector<sqlite3_stmt*> mesmas;

    Base() {
        db::registerDatabase("Data_Base", t.session());
        database::loadDemoData(t.session());
        t.session().setCompany(database::kDemoCompany);
        gera(t.session());
        invoices::InstalaFabricaCabecalho(invoices::CriaCabecalhoNotaEntradaNovo);
        lista = ui::createForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
        lista->Show();
        cab = invoices::F_Nota_Entrada_Detalhe_Novo;
        if (!lista->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(kNota)))
            throw std::runtime_error("a nota gerada não está na lista");
        static_cast<shell::forms::DetailGridBase&>(*cab).MainTable = &lista->Q_Nota_Entrada;
        lista->Q_Nota_Entrada.Edit();
        cab->Show();
        // The form has been shown once by now, so what is recorded below is a repeated show, the
        // same work that CabecalhoTela times. The counts guard against measuring an empty or
        // partial note.
        if (cab->Q_Item_Entrada().RecordCount() != kItens || cab->Q_Titulo_Pagar.RecordCount() != kTitulos)
            throw std::runtime_error("a nota não mostra os itens e títulos gerados");
        sqlite3_trace_v2(t.session().handle(), SQLITE_TRACE_STMT, &Gravador::rastro, &gravador);
        gravador.ativo = true;
        mostra();
        gravador.ativo = false;
        // An empty mask takes the callback off, so the timed runs do not pay for tracing.
        sqlite3_trace_v2(t.session().handle(), 0, nullptr, nullptr);
        for (const std::string& texto : gravador.textos) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v3(t.session().handle(), texto.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(t.session().handle()));
            mesmas.push_back(st);
        }
    }
    // The raw statements are finalized while their connection still exists, the pending edit is
    // cancelled before the forms close, and the database name stays registered until the list is
    // freed. The member t is destroyed only after this body.
    ~Base() {
        for (sqlite3_stmt* st : mesmas) sqlite3_finalize(st);
        lista->Q_Nota_Entrada.Cancel();
        cab->Hide();
        lista->Free();
        invoices::InstalaFabricaCabecalho({});
        db::unregisterDatabase("Data_Base");
    }
    // Calls the show handler directly, without hiding the form first. The recording and the timed
    // loop both come through here, so they cover the same work.
    void mostra() {
        cab->FormShow(cab);
        if (cab->PageControl1->ActivePage() != cab->TabSheetItens) throw std::runtime_error("a tela não abriu nos itens");
    }
};

std::unique_ptr<Base> atual;

// Builds the fixture on first use, which falls before the caller's timed loop. The handler is set
// first, so that an exception reported by the application while the forms are built is thrown on
// as a runtime_error.
Base& base() {
    if (!atual) {
        ui::application().SetOnException([](ui::Component*, const std::exception& e) { throw std::runtime_error(e.what()); });
        atual = std::make_unique<Base>();
    }
    return *atual;
}

// Reads every column of every row, as the datasets do.
long long percorre(sqlite3_stmt* st) {
    long long lidos = 0;
    const int colunas = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < colunas; ++c) {
            // The sum gives the reads a result to hand to DoNotOptimize: a nonzero number adds 1,
            // a text its length in bytes, NULL and blobs nothing. A row of 5, 0.0 and 'abc' adds
            // 4.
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

void CabecalhoTela(benchmark::State& state) {
    Base& b = base();
    for (auto _ : state) {
        b.mostra();
        benchmark::DoNotOptimize(b.cab->Q_Item_Entrada().RecordCount());
    }
    state.counters["consultas"] = double(b.mesmas.size());
}

void CabecalhoSqlite(benchmark::State& state) {
    Base& b = base();
    for (auto _ : state)
        for (sqlite3_stmt* st : b.mesmas) benchmark::DoNotOptimize(percorre(st));
    state.counters["consultas"] = double(b.mesmas.size());
}

BENCHMARK(CabecalhoTela)->Unit(benchmark::kMillisecond);
BENCHMARK(CabecalhoSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The forms have to close here, while the globals they use still exist, and not during static
    // destruction after main.
    atual.reset();
    benchmark::Shutdown();
}
