// The "ES" export of the largest run (200 invoices of 50 items) through the queries and the writer,
// against stepping the same queries and reading every column, with nothing else done.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/Iterations.h"
#include "database/Database.h"
#include "database/TestDatabase.h"
#include "edoc/txt/ArquivoTextoNFe.h"
#include "edoc/txt/ConsultasNFe.h"
#include "platform/db/Statement.h"

namespace {

const int kNotas = zv_bench::size(200, 4);
const int kItens = zv_bench::size(50, 3);

// The database all benchmarks here share, filled on the first call and kept until exit. Callers
// fetch it before their timed loop, so the filling is not measured.
db::Session& banco() {
    static std::unique_ptr<database::TestDatabase> b = [] {
        database::registerRoutines();
        auto t = std::make_unique<database::TestDatabase>();
        db::Session& s = t->session();
        // One transaction around the whole fill: with 200 notes of 50 items there are over 10,000
        // inserts, and outside a transaction SQLite would commit each one separately.
        s.startTransaction();
        s.execute("INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE) VALUES (1, 'SAO PAULO', 'SP', 3550308)");
        s.execute("INSERT INTO KORVA_FIN.CEP (CEP, ID_CIDADE) VALUES ('01001-000', 1)");
        s.execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CEP, TELEFONE)"
                  " VALUES (1, 'FRIGORIFICO', '12345678000195', 'SP', '01001-000', '1134567890')");
        s.execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, VERSAO_XML_NFE, EXIBE_PESO_NFE_ENTRADA)"
                  " VALUES (1, '4.00', 1)");
        // The accents and quotation marks give the export text that is not plain ASCII.
        s.execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, TIPO_ENTIDADE, CEP, UF)"
                  " VALUES (10, 'FORNECEDOR AÇÚCAR \"SÃO JOÃO\"', '98765432000110', 'J', '01001-000', 'SP')");
        s.execute("INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE) VALUES (5, 10)");
        s.execute("INSERT INTO KORVA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, DESCRICAO)"
                  " VALUES (1101, 'COMPRA PARA INDUSTRIALIZAÇÃO')");
        s.execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME_MATERIAL) VALUES (77, 'CARNE BOVINA')");
        // N serves as both the key and the note number, so one bind fills both. The totals are
        // fixed at 3750, which is 50 items of 75 each; they do not follow kItens when it is
        // smaller.
        auto nota = s.prepare(
            "INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
            " NOTA_ENTRADA, SERIE, DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, OBSERVACOES)"
            " VALUES (:N, 1, 5, :N, '1', 46000, 46001, 3750, 3750, 'OBSERVAÇÃO DA NOTA')");
        auto item = s.prepare(
            "INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
            " DETALHES, CODIGO_NATUREZA_OPERACAO, UNIDADE_ENTRADA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL,"
            " CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_PIS, SITUACAO_TRIBUTARIA_COFINS)"
            " VALUES (:I, :N, 77, 'PEÇA DIANTEIRA', 1101, 'KG', 10, 7.5, 75, '000', '01', '01')");
        for (int n = 1; n <= kNotas; ++n) {
            nota.reset();
            nota.bind("N", db::Value(n));
            nota.execute();
            s.execute("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, :N)", {{"N", db::Value(n)}});
            for (int i = 1; i <= kItens; ++i) {
                item.reset();
                // Item keys are built from the note: item 7 of note 3 is 3007. They stay unique as
                // long as a note has fewer than 1000 items.
                item.bind("I", db::Value(n * 1000 + i)).bind("N", db::Value(n));
                item.execute();
            }
        }
        s.commit();
        return t;
    }();
    return b->session();
}

// The queries alone: every row stepped, every column read as text.
std::size_t consultas(db::Session& s) {
    const auto* q = edoc::txt::ConsultasDoModo("ES");
    auto nota = s.prepare(q->Nota);
    // Prepared once and run again for each note, so preparing the statement does not weigh on
    // every invoice.
    auto itens = s.prepare(q->Itens);
    std::size_t bytes = 0;
    while (nota.next()) {
        for (int c = 0; c < nota.columnCount(); ++c) bytes += nota.text(c).size();
        // The reset has to come before the bind, as SQLite does not accept new values on a
        // statement that is still being stepped. The outer statement stays open on its row
        // meanwhile.
        itens.reset();
        // The key is looked up by column name, so the loop does not depend on where the query
        // places it.
        itens.bind("SEQUENCIAL_NOTA", db::Value(nota.number(nota.columnIndex("SEQUENCIAL_NOTA"))));
        while (itens.next())
            for (int c = 0; c < itens.columnCount(); ++c) bytes += itens.text(c).size();
    }
    return bytes;
}

// The export: the same queries read into rows, each invoice's block written, the file put together.
std::string exportacao(db::Session& s) {
    // A new writer for each export, so nothing it holds carries over to the next pass.
    edoc::txt::EscritorTextoNFe e("ES", -1, 2);
    std::vector<std::string> blocos;
    // Each note becomes a block as it is visited. The blocks are kept in that order and joined
    // only at the end, so the whole export is held in memory.
    edoc::txt::PercorreNotasNFe(s, "ES", [&](const edoc::txt::DadosNotaNFe& n) { blocos.push_back(e.Bloco(n)); });
    return edoc::txt::EscritorTextoNFe::Arquivo(blocos);
}

void BM_ConsultasES(benchmark::State& st) {
    db::Session& s = banco();
    for (auto _ : st) benchmark::DoNotOptimize(consultas(s));
}
BENCHMARK(BM_ConsultasES)->Unit(benchmark::kMillisecond);

void BM_ExportacaoES(benchmark::State& st) {
    db::Session& s = banco();
    for (auto _ : st) benchmark::DoNotOptimize(exportacao(s));
}
BENCHMARK(BM_ExportacaoES)->Unit(benchmark::kMillisecond);

// Both in turn within each iteration, so that a busy machine slows them alike. The time is the
// export's part alone; the counter "razao" is its time over the queries' in the same iterations, which
// scripts/bench prints against BM_ConsultasES (bench/pairs.tsv).
void BM_ExportacaoSobreConsultas(benchmark::State& st) {
    db::Session& s = banco();
    double consultasSo = 0, exportacaoSo = 0;
    // The middle clock reading ends one part and starts the other, so no time falls between them.
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(consultas(s));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(exportacao(s));
        auto t2 = std::chrono::steady_clock::now();
        const double parteExportacao = std::chrono::duration<double>(t2 - t1).count();
        consultasSo += std::chrono::duration<double>(t1 - t0).count();
        exportacaoSo += parteExportacao;
        // With UseManualTime the library reports what is set here, so each pass must set it. The
        // time of the queries goes into the counter only.
        st.SetIterationTime(parteExportacao);
    }
    // Total over total, so 30 ms of export against 20 ms of queries gives 1.5. The test avoids a
    // division by zero when no query time was recorded.
    st.counters["razao"] = consultasSo > 0 ? exportacaoSo / consultasSo : 0;
}
BENCHMARK(BM_ExportacaoSobreConsultas)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(zv_bench::iterations(10));

// The reading half of the export: notes are loaded into records and no block is written. Set
// against BM_ConsultasES, it shows what building the records costs beyond stepping the queries.
void BM_LeituraES(benchmark::State& st) {
    db::Session& s = banco();
    for (auto _ : st) benchmark::DoNotOptimize(edoc::txt::LeNotasNFe(s, "ES"));
}
BENCHMARK(BM_LeituraES)->Unit(benchmark::kMillisecond);

void BM_EscritaES(benchmark::State& st) {
    // Read once, before the loop, so the time below is the writer's alone.
    const auto notas = edoc::txt::LeNotasNFe(banco(), "ES");
    for (auto _ : st) {
        // Made anew in each pass with the arguments exportacao uses. Joining the blocks with
        // Arquivo is not part of this time, so reading and writing together do not add up to the
        // full export.
        edoc::txt::EscritorTextoNFe e("ES", -1, 2);
        std::size_t n = 0;
        // Summing the lengths uses every block without keeping it.
        for (auto& d : notas) n += e.Bloco(d).size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_EscritaES)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
