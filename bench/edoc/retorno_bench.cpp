// A batch reply of 50 NF-e lines read into records by the field names of its request, against a bare
// split of the same lines on the delimiter (the floor); and one consult through the client against
// the same GET sent by the bare HTTP client, both to a loopback document server.
#include <benchmark/benchmark.h>

#include "database/TestDatabase.h"
#include "edoc/server/DocServerClient.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/RetornoManager.h"
#include "platform/ui/ScriptedAgent.h"
#include "tests/edoc/CenarioEdoc.h"

namespace {

using namespace edoc::server;

// Both reading benchmarks take this batch. Each value is given by field name next to the field
// list of the lot query, the same list BM_LeituraPorNome hands to its reader.
std::vector<std::string> loteDeRespostas() {
    const std::vector<std::string> campos = camposDaConsulta(endpoint("nfe.consulta.lote"));
    std::vector<std::string> linhas;
    for (int i = 0; i < 50; ++i) {
        // Six digits for every i, 100000 to 100049, so the keys keep one length: 28 digits before
        // n, 6 of n and 10 after make the 44 of an access key.
        const std::string n = std::to_string(100000 + i);
        // The status varies with i: i % 7 is 0 for 0, 7, up to 49, which gives 8 rejected lines
        // and 42 authorised ones. The 2000-character filler in the last value makes up most of
        // each line.
        linhas.push_back(edoctest::FakeDocServer::linha(
            campos, {{"nprotenvio", "1352100000" + n},
                     {"chave", "3521011234567800019055001000" + n + "1000012345"},
                     {"cstat", "100"},
                     {"xmotivo", "Autorizado o uso da NF-e"},
                     {"situacao", i % 7 ? "AUTORIZADA" : "REJEITADA"},
                     {"envemail", "S"},
                     {"email", "compras@cliente.com.br"},
                     {"dtAutorizacao", "04/01/2021 10:11:12"},
                     {"nnf", n},
                     {"serie", "1"},
                     {"xmldestinatario", "123456789<nfeProc versao=\"4.00\"><NFe>" + std::string(2000, 'x') +
                                             "</NFe></nfeProc>"}}));
    }
    return linhas;
}

void BM_LeituraPorNome(benchmark::State& state) {
    const auto linhas = loteDeRespostas();
    // Set up once before the loop, so looking up the endpoint and its field list is not part of
    // the time per line.
    LeituraRetorno l("|", camposDaConsulta(endpoint("nfe.consulta.lote")));
    // Hands the text back unchanged, so this callback adds next to nothing to the time.
    l.descricao = [](const std::string& s) { return s; };
    for (auto _ : state)
        for (const auto& linha : linhas) {
            edoc::TRetornoManager r = lerRetornoManager(linha, 1, l);
            benchmark::DoNotOptimize(r);
        }
    state.SetItemsProcessed(state.iterations() * std::int64_t(linhas.size()));
}
BENCHMARK(BM_LeituraPorNome);

void BM_SeparacaoCrua(benchmark::State& state) {
    const auto linhas = loteDeRespostas();
    for (auto _ : state)
        for (const auto& linha : linhas) {
            std::vector<std::string> campos;
            std::size_t inicio = 0;
            // Twelve cuts, then the remainder as a thirteenth field. The line must hold at least
            // twelve delimiters: on a miss find gives npos, p + 1 wraps to 0 and the next cut
            // would start again at the beginning of the line.
            for (int i = 0; i < 12; ++i) {
                const auto p = linha.find('|', inicio);
                campos.push_back(linha.substr(inicio, p - inicio));
                inicio = p + 1;
            }
            campos.push_back(linha.substr(inicio));
            benchmark::DoNotOptimize(campos);
        }
    state.SetItemsProcessed(state.iterations() * std::int64_t(linhas.size()));
}
BENCHMARK(BM_SeparacaoCrua);

const std::string kResposta = "1352|35210112345678000190550010000001231000012345|100|ok|AUTORIZADA";

void BM_ConsultaPeloCliente(benchmark::State& state) {
    edoctest::FakeDocServer manager;
    manager.reply("GET", "/ManagerAPIWeb/nfe/consulta", kResposta);
    edoctest::CenarioEdoc c;
    c.empresa(1, manager);
    DocServerClient& cliente = c.cliente();
    // SkipWithError does not leave the function; the loop below then makes no pass, so chamar is
    // not reached without a connection.
    if (!cliente.setarParametrosEDoc(1)) state.SkipWithError("sem conexão");
    for (auto _ : state) {
        std::string r = cliente.chamar(endpoint("nfe.consulta.lote"), {{"lote", "138"}});
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ConsultaPeloCliente)->Unit(benchmark::kMicrosecond);

void BM_ConsultaCrua(benchmark::State& state) {
    edoctest::FakeDocServer manager;
    manager.reply("GET", "/ManagerAPIWeb/nfe/consulta", kResposta);
    net::HttpClient http;
    http.setCookies("ManagerAPIWeb=cnpj=12345678000190&grupo=G1&usuario=u&senha=s;");
    std::string caminho(endpoint("nfe.consulta.lote").caminho);
    // The 6 is the length of "{lote}", and 138 is the lot the client benchmark asks for. The
    // endpoint's path must contain the placeholder, since replace throws when find returns npos.
    // The URL is finished before the loop, which leaves only the GET to be timed.
    caminho.replace(caminho.find("{lote}"), 6, "138");
    const std::string url = manager.url() + caminho;
    for (auto _ : state) {
        std::string r = http.get(url).body;
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ConsultaCrua)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
