// The three entry-tax rule look-ups as the supplier-XML import runs them (one of each per mapped item),
// against the same statements run directly on SQLite in the same run: prepared once, bound and stepped
// per item, every column read.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/Iterations.h"
#include "database/TestDatabase.h"
#include "invoices/items/U_RegraImpostoEntrada.h"
#include "platform/db/Rewrite.h"
#include "platform/db/Session.h"

namespace {

// A date as a day number. The ICMS rules start 100 days earlier, at 45900, so they have all begun
// by this entry date.
constexpr double kEntrada = 46000;
// Items looked up in each iteration; every one costs three look-ups, so an iteration runs 3 *
// kItens of them.
const int kItens = zv_bench::size(1000, 50);
// Rows per category in each of the three tables; the number of rules asked for is divided by this
// to get the categories.
constexpr int kRegrasPorCategoria = 20;

// The search values of one item. entidade is 0 for four items in five, which equals no entity
// stored in the rules.
struct Item {
    int categoria, natureza, enquadramento, classificacao, entidade;
};

// Fills the three rule tables and prepares the list of items to look up. Both benchmarks use the
// same items, so they ask the same questions of the same rows.
struct Base {
    explicit Base(int regras) {
        db::registerDatabase("Data_Base", t.session());
        db::Session& s = t.session();
        s.startTransaction();
        // Whole categories only: 2000 rules make 100 categories, and 50 would make 2 and insert 40
        // rows per table. regras must be at least 20, as the items below take a remainder by
        // categorias.
        const int categorias = regras / kRegrasPorCategoria;
        int id = 1;
        for (int c = 1; c <= categorias; ++c)
            for (int k = 0; k < kRegrasPorCategoria; ++k, ++id) {
                // Seven of every twenty rules (k = 0, 3, ... 18) have no classification; the
                // others get 10 to 14, so k = 7 gives 12. Items ask for 10 to 15, and 15 equals
                // none of them.
                const db::Value classificacao = k % 3 == 0 ? db::Value() : db::Value(10 + k % 5);
                // Destination alternates between PR and SP. The benchmarks ask for SP to SP, so
                // half of each category's ICMS rules are for another destination.
                s.execute(
                    "INSERT INTO KORVA_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA,"
                    " UF_ORIGEM, UF_DESTINO, NATUREZA_ESTABELECIMENTO, ENQUADRAMENTO_ESTABELECIMENTO, ID_CLASSIFICACAO_FISCAL,"
                    " DATA_INICIAL, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA) VALUES (:I, :C, 'SP', :D, :N, :E, :F, :DI, '000', 12)",
                    {{"I", id}, {"C", c}, {"D", k % 2 ? "SP" : "PR"}, {"N", k % 3}, {"E", k % 2}, {"F", classificacao},
                     {"DI", db::Value::dateTime(kEntrada - 100)}});
                // Every fourth rule names an entity: 100, 104, 108, 112 or 116. Items that carry
                // an entity use 100, 105, 110 or 115, so only 100 occurs on both sides, in one
                // item out of twenty.
                s.execute(
                    "INSERT INTO KORVA_FIS.PARAMETRO_IMP_ENT_IPI (ID_PARAMETRO_IMP_ENT_IPI, SEQUENCIAL_CATEGORIA_ENTRADA,"
                    " ID_ENTIDADE, ID_CLASSIFICACAO_FISCAL, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA) VALUES (:I, :C, :E, :F, '50', 5)",
                    {{"I", id}, {"C", c}, {"E", k % 4 ? db::Value() : db::Value(100 + k)}, {"F", classificacao}});
                s.execute(
                    "INSERT INTO KORVA_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS,"
                    " SEQUENCIAL_CATEGORIA_ENTRADA, ENQUADRAMENTO_ESTABELECIMENTO, ID_ENTIDADE, ID_CLASSIFICACAO_FISCAL,"
                    " CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA_PIS, ALIQUOTA_COFINS) VALUES (:I, :C, :Q, :E, :F, '50', 1.65, 7.6)",
                    {{"I", id}, {"C", c}, {"Q", k % 3}, {"E", k % 4 ? db::Value() : db::Value(100 + k)}, {"F", classificacao}});
            }
        s.commit();
        // The multiplier makes neighbouring items jump between categories: with 100 categories, i
        // = 0, 1 and 2 give 1, 20 and 39. Consecutive look-ups therefore do not keep reading the
        // same rows.
        for (int i = 0; i < kItens; ++i)
            itens.push_back({1 + (i * 7919) % categorias, i % 3, i % 2, 10 + i % 6, i % 5 ? 0 : 100 + i % 20});
    }
    // Runs before t is destroyed, so the name never points to a session that is gone.
    ~Base() { db::unregisterDatabase("Data_Base"); }
    database::TestDatabase t;
    std::vector<Item> itens;
};

// One base at a time: building the next frees the last. The last one is left to the process's end, as
// its session outlives the statics its destructor would need.
Base& base(int regras) {
    static Base* b = nullptr;
    static int de = 0;
    if (!b || de != regras) {
        // Deleting first takes "Data_Base" out of the registry before the new base registers it
        // again. On the first call b is null and the delete does nothing.
        delete b;
        b = new Base(regras);
        de = regras;
    }
    return *b;
}

// The module is called with plain values and finds the session by itself through the registered
// database; nothing is prepared beforehand here.
void LookupsThroughTheModule(benchmark::State& state) {
    Base& b = base(int(state.range(0)));
    const data::DateTime entrada{kEntrada};
    for (auto _ : state)
        for (const Item& i : b.itens) {
            benchmark::DoNotOptimize(invoices::buscaRegraImpostoIcms(i.categoria, "SP", "SP", i.natureza, i.enquadramento,
                                                                     i.classificacao, entrada));
            benchmark::DoNotOptimize(invoices::buscaRegraImpostoIpi(i.categoria, i.classificacao, i.entidade, entrada));
            benchmark::DoNotOptimize(
                invoices::buscaRegraImpostoPisCofins(i.categoria, i.classificacao, i.enquadramento, i.entidade, entrada));
        }
    state.counters["itens"] = kItens;
}
BENCHMARK(LookupsThroughTheModule)->Arg(zv_bench::size(2000, 40))->Arg(zv_bench::size(20000, 100))->Unit(benchmark::kMillisecond);

// One rule statement, prepared once and run for each item. The object owns the statement and
// finalizes it, so it must not be copied, and it has to go before the connection does.
struct Direta {
    Direta(sqlite3* db, const std::string& oracle) : rw(db::sql::rewrite(oracle)) {
        sqlite3_prepare_v3(db, rw->text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    }
    ~Direta() { sqlite3_finalize(st); }
    // Binds by name, steps once and returns the columns of the first row, or a single 0 when no
    // rule matches. at() throws if the statement names a parameter that the map lacks.
    std::vector<db::Value> executa(const std::map<std::string, double>& valores, const char* origem, const char* destino) {
        // The previous call stopped on its row, and SQLite rejects bindings on a statement that is
        // still running.
        sqlite3_reset(st);
        for (std::size_t p = 0; p < rw->params.size(); ++p) {
            const std::string& n = rw->params[p];
            const int i = int(p) + 1;
            if (n == "UF_ORIGEM")
                sqlite3_bind_text(st, i, origem, -1, SQLITE_STATIC);
            else if (n == "UF_DESTINO")
                sqlite3_bind_text(st, i, destino, -1, SQLITE_STATIC);
            else if (n == "DATA_ENTRADA")
                sqlite3_bind_double(st, i, valores.at(n));
            else
                sqlite3_bind_int64(st, i, sqlite3_int64(valores.at(n)));
        }
        std::vector<db::Value> linha;
        if (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER: linha.emplace_back(std::int64_t(sqlite3_column_int64(st, c))); break;
                    case SQLITE_FLOAT: linha.emplace_back(sqlite3_column_double(st, c)); break;
                    // Copied, because SQLite's own text buffer lasts only until the statement is
                    // stepped or reset again.
                    case SQLITE_TEXT: linha.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)))); break;
                    default: linha.emplace_back(); break;
                }
            }
        else
            linha.emplace_back(0);
        return linha;
    }
    std::shared_ptr<const db::sql::Rewritten> rw;
    sqlite3_stmt* st = nullptr;
};

void SameStatementsOnSqlite(benchmark::State& state) {
    Base& b = base(int(state.range(0)));
    sqlite3* db = b.t.session().handle();
    // Prepared before the timed loop and finalized when the function returns, while the base and
    // its connection still exist.
    Direta icms(db, invoices::SqlRegraIcms()), ipi(db, invoices::SqlRegraIpi()), pis(db, invoices::SqlRegraPisCofins());
    for (auto _ : state)
        for (const Item& i : b.itens) {
            // One map serves all three statements, since each picks only the names it uses.
            // Building it is part of the timed work.
            const std::map<std::string, double> v = {{"SEQUENCIAL_CATEGORIA_ENTRADA", i.categoria},
                                                     {"NATUREZA_ESTABELECIMENTO", i.natureza},
                                                     {"ENQUADRAMENTO_ESTABELECIMENTO", i.enquadramento},
                                                     {"ID_CLASSIFICACAO_FISCAL", i.classificacao},
                                                     {"ID_ENTIDADE", i.entidade},
                                                     {"DATA_ENTRADA", kEntrada}};
            benchmark::DoNotOptimize(icms.executa(v, "SP", "SP"));
            benchmark::DoNotOptimize(ipi.executa(v, "", ""));
            benchmark::DoNotOptimize(pis.executa(v, "", ""));
        }
    state.counters["itens"] = kItens;
}
// The benchmarks run in the order of registration, small then large for each of the two, so the
// base is built anew for every run of this list.
BENCHMARK(SameStatementsOnSqlite)->Arg(zv_bench::size(2000, 40))->Arg(zv_bench::size(20000, 100))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
