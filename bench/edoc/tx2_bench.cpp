// The TX2 texts of a batch of 50 notes of 200 items each through the module's builder, against
// opening and walking the same generated queries with bare statements on the session (the floor);
// counter `razao` is the builder's time over the floor's, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include "bench/Iterations.h"
#include "edoc/tx2/ConsultasTX2.h"
#include "edoc/tx2/TextoNFe.h"
#include "platform/db/Session.h"
#include "tests/edoc/tx2/NotaTX2.h"

namespace {

// Note ids run from 11 to 10 + kNotas in every loop below; with 50 notes that is 11 to 60.
const int kNotas = zv_bench::size(50, 2);
const int kItens = zv_bench::size(200, 5);

// The data both sides read: note 11 is built in full through the fixture, then copied under new
// ids by plain SQL, table by table. Everything happens in the constructor, so a finished Lote is
// ready to query.
struct Lote {
    edoctest::CenarioEdoc c;
    // Built from c, so c has to stay declared above it: members are initialised in order of
    // declaration.
    edoctest::NotaTX2 nota{c};

    Lote() {
        db::Session& s = c.s();
        // Items get ids 1001 to 1000 + kItens, odd ones with "000" and even ones with "060".
        for (int i = 1; i <= kItens; ++i) nota.item(1000 + i, i, i % 2 ? "000" : "060");
        // The import data hangs on item 1001 alone, which is why the copy of ITEM_NOTA_ADICAO
        // below selects by that item.
        nota.di(1001, "2400012345");
        nota.adicao(1, 1001, 1);
        nota.adicao(2, 1001, 2);
        nota.duplicata(1, 1, "05/04/2024", 750);
        nota.duplicata(2, 2, "05/05/2024", 750);
        nota.devolucao(1, "35240298765432000155550010000010001000001000");
        nota.exportacao();
        // Notes 12 to 60 copy note 11 with their own ids.
        for (int n = 12; n < 11 + kNotas; ++n) {
            // D moves the copied ids into a range of their own. Note 12 adds 100000, so item 1001
            // becomes 101001; note 60 adds 4900000. The step must stay larger than the span of ids
            // within one note, or copies would collide.
            const db::Params p{{"N", n}, {"D", (n - 11) * 100000}};
            // Only the id changes here: the copies keep the access key, number and series of note
            // 11.
            s.execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, EMITENTE, SITUACAO,"
                      " FORMA_EMISSAO, CHAVE_ACESSO, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, SERIE, ID_ENTIDADE_DEST)"
                      " SELECT :N, CODIGO_EMPRESA, EMITENTE, SITUACAO, FORMA_EMISSAO, CHAVE_ACESSO, TIPO_DOCUMENTO,"
                      " NUMERO_DOCUMENTO, SERIE, ID_ENTIDADE_DEST FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 11",
                      {{"N", n}});
            copia(s, "KORVA_NFE.VW_NFE2", "ID_NOTA_FISCAL", ":N", "ID_NOTA_FISCAL = 11", p);
            copia(s, "KORVA_NFE.VW_ITEM_NFE2", "ID_ITEM_NOTA, ID_NOTA_FISCAL", "ID_ITEM_NOTA + :D, :N",
                  "ID_NOTA_FISCAL = 11", p);
            copia(s, "KORVA_NFE.ITEM_NOTA", "ID_ITEM_NOTA, ID_NOTA_FISCAL", "ID_ITEM_NOTA + :D, :N",
                  "ID_NOTA_FISCAL = 11", p);
            // The item reference moves by the same D as the items copied above, so each addition
            // points at its own note's copy of item 1001.
            copia(s, "KORVA_NFE.ITEM_NOTA_ADICAO", "ID_ITEM_NOTA_ADICAO, ID_ITEM_NOTA",
                  "ID_ITEM_NOTA_ADICAO + :D, ID_ITEM_NOTA + :D", "ID_ITEM_NOTA = 1001", p);
            copia(s, "KORVA_NFE.VW_FATURA2", "ID_FATURA, ID_NOTA_FISCAL", "ID_FATURA + :D, :N", "ID_NOTA_FISCAL = 11",
                  p);
            copia(s, "KORVA_NFE.NOTA_FISCAL_DEVOLUCAO", "ID_NOTA_FISCAL_DEVOLUCAO, ID_NOTA_FISCAL",
                  "ID_NOTA_FISCAL_DEVOLUCAO + :D, :N", "ID_NOTA_FISCAL = 11", p);
            copia(s, "KORVA_NFE.VW_COMERCIO_EXTERIOR2", "ID_NOTA_FISCAL", ":N", "ID_NOTA_FISCAL = 11", p);
        }
    }

    // INSERT ... SELECT of every column, the key columns replaced.
    static void copia(db::Session& s, const std::string& tabela, const std::string& chaves,
                      const std::string& novas, const std::string& onde, const db::Params& p) {
        // The condition is false for every row; the statement is prepared only to learn the
        // table's column names.
        db::Statement q = s.prepare("SELECT * FROM " + tabela + " WHERE 1 = 0");
        std::string colunas, valores;
        // Commas at both ends make the search match whole names, so ID_NOTA would not be found
        // inside ID_NOTA_FISCAL. The first key follows a bare comma and later ones a comma and a
        // space, hence the two searches below.
        const std::string lista = "," + chaves + ",";
        for (const db::Column& col : q.columns()) {
            if (lista.find("," + col.name + ",") != std::string::npos || lista.find(", " + col.name + ",") != std::string::npos)
                continue;
            // Both lists grow in step, so each column is filled from itself. The leading comma
            // joins them to the key columns, which come first.
            colunas += ", " + col.name;
            valores += ", " + col.name;
        }
        // Passes on just the parameters that novas mentions: for ":N" alone, D is left out. The
        // condition in onde is not looked at, so it has to be written with literals, as the
        // callers do.
        db::Params usados;
        for (const db::Param& x : p)
            if (novas.find(":" + x.name) != std::string::npos) usados.push_back(x);
        s.execute("INSERT INTO " + tabela + " (" + chaves + colunas + ") SELECT " + novas + valores + " FROM " + tabela +
                      " WHERE " + onde,
                  usados);
    }
};

// Built on the first call and then shared by every later one.
Lote& lote() {
    static Lote l;
    return l;
}

std::size_t construtor() {
    // The generator lives across calls, so its construction is paid once, in the first timed pass.
    // The callback gives it an empty secret.
    static edoc::tx2::GeradorTX2NFe g([] {
        edoc::tx2::ContextoTX2NFe c;
        c.codigoCSRT = [](double) { return sys::Secret(); };
        return c;
    }());
    std::size_t linhas = 0;
    for (int n = 11; n < 11 + kNotas; ++n) {
        edoc::TNFe nfe;
        nfe.id_nota = n;
        g.gerarTX2NFe(nfe);
        // Counts entries of the generated text, while piso counts items; the two totals are not
        // meant to match and only keep the work from being optimised away.
        linhas += nfe.NFe.size();
    }
    return linhas;
}

// The same queries with the same parameters, each row's columns read as text, nothing written.
std::size_t piso() {
    db::Session& s = lote().c.s();
    // Statements are prepared on first use and afterwards only reset and bound again. The map is
    // initialised after lote() has returned, so at exit it is destroyed before the session its
    // statements belong to; keep that order.
    static std::map<std::string, db::Statement> st;
    // Runs one query to its end and returns the last column of each row as a key. That column is
    // left out of the byte count.
    auto roda = [&](const char* nome, const db::Params& p) {
        auto it = st.find(nome);
        if (it == st.end()) it = st.emplace(nome, s.prepare(edoc::tx2::consultaTX2(nome).sql)).first;
        db::Statement& q = it->second;
        q.reset();
        for (const db::Param& x : p) q.bind(x.name, x.value);
        std::size_t bytes = 0;
        std::vector<long long> chaves;
        while (q.next()) {
            for (int i = 0; i + 1 < q.columnCount(); ++i)
                if (!q.isNull(i)) bytes += q.text(i).size();
            chaves.push_back(static_cast<long long>(q.number(q.columnCount() - 1)));
        }
        benchmark::DoNotOptimize(bytes);
        return chaves;
    };
    std::size_t linhas = 0;
    static const char* referencias[] = {
        "Q_TagsNFeRefComplementoEntrada", "Q_nfRef_Exportacao_indireta", "Q_TagsNFeRefDevolucao",
        "Q_TagsNFeRefEntradaDocumentos",  "Q_TagsNFeRefSaidaDocumentos", "Q_TagsNFeRefECF",
        "Q_TagsNFeRefCupom",              "Q_TagsNFeRefNotasProdutor",   "Q_TagsNFeRefDevolucaoExportIndireta"};
    for (int n = 11; n < 11 + kNotas; ++n) {
        roda("Q_TagsNFe", {{"id_nota", n}, {"existeCST900", 0}, {"impressora_edoc", ""},
                           {"NAO_ENVIA_TRANSP", 0}, {"AMBIENTE", "P"}, {"hashCSRT", ""}});
        for (const char* r : referencias) roda(r, {{"id_nota", n}});
        roda("Q_TagsNFeFatura", {{"AMBIENTE", 1}, {"id_nota", n}});
        roda("Q_TagsNFeDuplicatas", {{"id_nota", n}});
        roda("Q_TagsNFeExportacao", {{"id_nota", n}});
        roda("Q_ObsCont", {{"id_nota", n}});
        // The keys returned are the item ids that drive the queries per item. They are all
        // collected before the first inner query runs.
        for (long long item : roda("Q_TagsNFeItem", {{"MODELO_DOC", "55"}, {"AMBIENTE", "P"}, {"EMPRESA", 1},
                                                     {"id_nota_fiscal", n}})) {
            // The additions are queried only for an item whose DI query returned a row.
            if (!roda("Q_TagsNFeItemDI", {{"id_item_nota", item}}).empty())
                roda("Q_TagsNFeItemDIAdicoes", {{"id_item_nota", item}});
            roda("Q_TagsNFeItemExportacao", {{"id_item_nota", item}});
            ++linhas;
        }
    }
    return linhas;
}

void BM_TextosTX2PeloConstrutor(benchmark::State& state) {
    // Creates the data before the clocks start; otherwise the first pass would include filling the
    // tables.
    lote();
    double tConstrutor = 0, tPiso = 0;
    // The time the library reports covers both halves of the pass. Only the counters, fed by the
    // clock readings here, tell them apart.
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(construtor());
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(piso());
        auto t2 = std::chrono::steady_clock::now();
        tConstrutor += std::chrono::duration<double>(t1 - t0).count();
        tPiso += std::chrono::duration<double>(t2 - t1).count();
    }
    // A ratio of sums over all passes, not a mean of ratios: 300 ms against 100 ms gives 3.
    state.counters["razao"] = tConstrutor / tPiso;
    state.counters["construtor_ms"] = 1000 * tConstrutor / static_cast<double>(state.iterations());
    state.counters["piso_ms"] = 1000 * tPiso / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TextosTX2PeloConstrutor)->Unit(benchmark::kMillisecond)->Iterations(zv_bench::iterations(3));

}  // namespace

BENCHMARK_MAIN();
