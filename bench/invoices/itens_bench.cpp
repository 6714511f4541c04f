// The header's items on an invoice of 2,000 items: opening the item query, one item saved with its
// immediate write and tax-line regeneration, and an invoice discount apportioned over every item; each
// against the very statements it ran, with their values, stepped straight on SQLite in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>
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

const int kItens = zv_bench::size(2000, 20);
double kNota = 0;  // the benchmark's own note (NotaPropria.h)

// Throws SQLite's own message, or the statement text when there is none, so that a failed setup
// step stops the run before anything is measured.
void executa(sqlite3* h, const char* sql) {
    char* erro = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &erro) != SQLITE_OK) throw std::runtime_error(erro ? erro : sql);
}

void gera(db::Session& s) {
    sqlite3* h = s.handle();
    executa(h, "INSERT OR IGNORE INTO \"KORVA_FIS.SITUACAO_TRIBUTARIA\" (CODIGO_SITUACAO_TRIBUTARIA, DIFERIMENTO, CODIGO_TIPO_TRIBUTACAO,"
               " SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO) VALUES ('000', 0, 1, 0, 0)");
    executa(h, "BEGIN");
    const bench_notas::NotaPropria propria = bench_notas::criaNotaPropria(h, 1);
    kNota = propria.nota;
    sqlite3_stmt* st = nullptr;
    // The item's amounts follow from the quantity in ?4, so the row agrees with itself: quantity 4
    // at 2.5 gives a total and a tax base of 10, and 12 percent of that is 1.2, the same as 4 *
    // 0.3.
    sqlite3_prepare_v2(h,
                       "INSERT INTO \"KORVA_MAT.ITEM_ENTRADA\" (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                       " CODIGO_ALMOXARIFADO, CODIGO_NATUREZA_OPERACAO, QUANTIDADE, QUANTIDADE_UND, QUANTIDADE_CONVERSAO,"
                       " VALOR_UNITARIO, VALOR_UNITARIO_ITEM, VALOR_TOTAL, VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, DESCONTO_NOTA,"
                       " DESPESAS_ACESSORIAS, CODIGO_SITUACAO_TRIBUTARIA, ICMS, BASE_CALCULO_ICMS, VALOR_ICMS_NFE)"
                       " VALUES (?1, ?2, ?3, 1, NULL, ?4, ?4, ?4, 2.5, 2.5, ?4 * 2.5, ?4 * 2.5, 0, 0, 0, '000', 12, ?4 * 2.5,"
                       " ?4 * 0.3)",
                       -1, &st, nullptr);
    double produtos = 0;
    for (int i = 1; i <= kItens; ++i) {
        sqlite3_bind_int64(st, 1, propria.primeiroItem + i);
        sqlite3_bind_double(st, 2, kNota);
        sqlite3_bind_int64(st, 3, bench_notas::kPrimeiroMaterial + i % 50);
        sqlite3_bind_double(st, 4, 1 + i % 7);
        // Repeats the statement's VALOR_TOTAL, so that the note's TOTAL_PRODUTOS matches its
        // items. Seven consecutive items add 28 * 2.5 = 70; 2,000 items are 285 such groups plus
        // five items with quantities 2 to 6, so 19,950 + 50 = 20,000.
        produtos += (1 + i % 7) * 2.5;
        if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(h));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // These are the same 50 codes that i % 50 hands out above. Each also gets a stock row in store
    // 1, the store the items name.
    for (int m = bench_notas::kPrimeiroMaterial; m < bench_notas::kPrimeiroMaterial + 50; ++m) {
        s.execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, DESCRICAO, UNIDADE, CODIGO_UNIDADE_MEDIDA)"
                  " VALUES (:M, 'MATERIAL ' || :M, 'MATERIAL ' || :M, 'KG', 'KG')",
                  {{"M", m}});
        s.execute("INSERT INTO KORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (1, :M, '1')", {{"M", m}});
    }
    executa(h, "INSERT OR IGNORE INTO \"KORVA_MAT.ALMOXARIFADO\" (CODIGO_ALMOXARIFADO, NOME) VALUES (1, 'CENTRAL')");
    // DESCONTOS starts at 0, so the first call of rateia sets it to 100.
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = :P, DESCONTOS = 0, DESPESAS_ACESSORIAS = 0, VALOR_SERVICO = 0"
              " WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
              {{"P", produtos}, {"N", kNota}});
    executa(h, "COMMIT");
    executa(h, "ANALYZE");
}

// The statements an operation runs, as SQLite received them with their values; a statement run while
// another is stepping belongs to the outer one and is left out.
struct Gravador {
    std::vector<std::string> textos;
    bool ativo = false;
    static int rastro(unsigned, void* ctx, void* p, void*) {
        auto* g = static_cast<Gravador*>(ctx);
        auto* st = static_cast<sqlite3_stmt*>(p);
        if (!g->ativo) return 0;
        sqlite3* h = sqlite3_db_handle(st);
        // The test looks at the whole connection: a select left half-read anywhere on it would
        // count as an outer statement and keep st out of the recording.
        for (sqlite3_stmt* o = sqlite3_next_stmt(h, nullptr); o; o = sqlite3_next_stmt(h, o))
            if (o != st && sqlite3_stmt_busy(o)) return 0;
        if (char* t = sqlite3_expanded_sql(st)) {
            g->textos.emplace_back(t);
            sqlite3_free(t);
        }
        return 0;
    }
};

// Reads every column of every row, as the datasets do.
long long percorre(sqlite3_stmt* st) {
    long long lidos = 0;
    const int colunas = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < colunas; ++c) {
            // Each value is fetched in its stored type, so the raw side pays for no conversion.
            // Nonzero numbers add 1 and texts their byte length, just to give the reads a result.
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

struct Base {
    database::TestDatabase t;
    invoices::TF_Nota_Entrada_Novo* lista = nullptr;
    invoices::TF_Nota_Entrada_Detalhe_Novo* cab = nullptr;
    // One list per operation, in the order it ran them. The statements are owned here and must be
    // finalized while t still holds their connection.
    std::vector<sqlite3_stmt*> abertura, gravacao, rateio;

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
        // The items are reopened once unrecorded, so that abertura holds a repeated opening like
        // those ItensAbertura times.
        abre();
        if (cab->Q_Item_Entrada().RecordCount() != kItens) throw std::runtime_error("a nota não mostra os itens gerados");
        abertura = grava([this] { abre(); });
        // Recording really performs the operation, so from here on the item and the discount
        // differ from what gera wrote.
        gravacao = grava([this] { gravaItem(); });
        rateio = grava([this] { rateia(); });
    }
    // Statements go before their connection, the edit begun in the constructor is cancelled before
    // the forms close, and the name is unregistered once the list no longer needs it.
    ~Base() {
        for (auto* v : {&abertura, &gravacao, &rateio})
            for (sqlite3_stmt* st : *v) sqlite3_finalize(st);
        lista->Q_Nota_Entrada.Cancel();
        cab->Hide();
        lista->Free();
        invoices::InstalaFabricaCabecalho({});
        db::unregisterDatabase("Data_Base");
    }
    // Runs operacao once with tracing on and returns a prepared copy of each top-level statement
    // it ran, in order. The caller owns the copies and has to finalize them.
    std::vector<sqlite3_stmt*> grava(const std::function<void()>& operacao) {
        Gravador g;
        sqlite3* h = t.session().handle();
        sqlite3_trace_v2(h, SQLITE_TRACE_STMT, &Gravador::rastro, &g);
        g.ativo = true;
        operacao();
        g.ativo = false;
        // The callback holds the address of the local g, so it has to come off before this
        // function returns.
        sqlite3_trace_v2(h, 0, nullptr, nullptr);
        std::vector<sqlite3_stmt*> mesmas;
        for (const std::string& texto : g.textos) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v3(h, texto.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(h));
            mesmas.push_back(st);
        }
        return mesmas;
    }
    void abre() { cab->ReabreDaNota(cab->Q_Item_Entrada()); }
    // The last item's goods value changes and is saved: written at once, the invoice's sums and tax lines redone.
    void gravaItem() {
        data::Query& q = cab->Q_Item_Entrada();
        q.Last();
        q.Edit();
        // Alternates so that each Post has a changed value to write: 10 becomes 12.5, anything
        // else becomes 10. Both numbers are exact in binary, so comparing with == works.
        q.FieldByName("VALOR_MERCADORIA").SetAsFloat(q.FieldByName("VALOR_MERCADORIA").AsFloat() == 10 ? 12.5 : 10);
        q.Post();
    }
    void rateia() {
        data::Query& n = lista->Q_Nota_Entrada;
        // From 0 the discount goes to 100, then 50, then 100 again, so each call apportions a
        // different amount. It relies on the list's row being in edit state, as the constructor
        // left it, and does not post the row itself.
        n.FieldByName("DESCONTOS").SetAsFloat(n.FieldByName("DESCONTOS").AsFloat() == 100 ? 50 : 100);
        cab->rateiaDescontoDespesaItens();
    }
};

std::unique_ptr<Base> atual;

// The first benchmark to run builds the fixture, recordings included, and the others share it
// along with the changes made so far.
Base& base() {
    if (!atual) {
        ui::application().SetOnException([](ui::Component*, const std::exception& e) { throw std::runtime_error(e.what()); });
        atual = std::make_unique<Base>();
    }
    return *atual;
}

// Statements run in recorded order with their recorded literals. A replayed save or apportionment
// therefore writes the same values on each pass, while the screen side alternates between two.
void rodaSqlite(benchmark::State& state, const std::vector<sqlite3_stmt*>& mesmas) {
    for (auto _ : state)
        for (sqlite3_stmt* st : mesmas) benchmark::DoNotOptimize(percorre(st));
    state.counters["consultas"] = double(mesmas.size());
}

void ItensAbertura(benchmark::State& state) {
    Base& b = base();
    for (auto _ : state) {
        b.abre();
        benchmark::DoNotOptimize(b.cab->Q_Item_Entrada().RecordCount());
    }
}
// The argument base() is evaluated before rodaSqlite is entered, so building the fixture stays
// outside the timed loop.
void ItensAberturaSqlite(benchmark::State& state) { rodaSqlite(state, base().abertura); }

void ItensGravacao(benchmark::State& state) {
    Base& b = base();
    for (auto _ : state) b.gravaItem();
}
void ItensGravacaoSqlite(benchmark::State& state) { rodaSqlite(state, base().gravacao); }

void ItensRateio(benchmark::State& state) {
    Base& b = base();
    for (auto _ : state) b.rateia();
}
void ItensRateioSqlite(benchmark::State& state) { rodaSqlite(state, base().rateio); }

// By default the benchmarks run in the order registered: the openings come before the timed saves
// and apportionments, and each screen operation is followed by its raw counterpart.
BENCHMARK(ItensAbertura)->Unit(benchmark::kMillisecond);
BENCHMARK(ItensAberturaSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(ItensGravacao)->Unit(benchmark::kMillisecond);
BENCHMARK(ItensGravacaoSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(ItensRateio)->Unit(benchmark::kMillisecond);
BENCHMARK(ItensRateioSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Destroys the forms and statements before main ends, while the global state their destructors
    // reach is still there.
    atual.reset();
    benchmark::Shutdown();
}
