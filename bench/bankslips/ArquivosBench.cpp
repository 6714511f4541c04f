// A CNAB400 remittance of 341 through the record engine (field tables, fitting of every field, the
// exact-length check), beside snprintf writing lines of the same width from values fitted in
// advance; and the Windows-1252 encoding of the file beside glibc's iconv on the same text.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/Iterations.h"
#include "bankslips/engine/RegistroBancos.h"
#include "bankslips/files/Cobranca.h"
#include "platform/sys/CodePage1252.h"
#include "shell/Rotinas.h"

using namespace bankslips;

namespace {

const int kTitulos = zv_bench::size(1000, 10);

void preenche(TgbCobranca& c) {
    RegistraBancos();
    c.DataArquivo = shell::CodificaDataHora(2024, 5, 2);
    for (int i = 0; i < kTitulos; ++i) {
        TgbTitulo t;
        t.Cedente.Nome = "Frigorífico Boa Carne Ltda";
        t.Cedente.NumeroCPFCGC = "12345678000195";
        t.Cedente.ContaBancaria.Banco.SetCodigo("341");
        t.Cedente.ContaBancaria.CodigoAgencia = "57";
        t.Cedente.ContaBancaria.NumeroConta = "12345";
        t.Cedente.ContaBancaria.DigitoConta = "7";
        t.SeuNumero = "NF" + std::to_string(i);
        t.NossoNumero = std::to_string(10000000 + i);
        t.Carteira = "109";
        t.DataVencimento = shell::CodificaDataHora(2024, 5, 10);
        t.ValorDocumento = Currency::DeDouble(100 + i);
        t.Sacado.Nome = "José da Silva";
        t.Sacado.Endereco.Rua = "Rua das Flores";
        t.Sacado.Endereco.Cidade = "São Paulo";
        c.Titulos.Add(t);
    }
}

void BM_Remessa341Motor(benchmark::State& state) {
    TgbCobranca c;
    preenche(c);
    const FabricaBanco& f = *ObterClasseBanco("341");
    std::vector<std::string> linhas;
    for (auto _ : state) {
        ChamaOperacao<OperacaoRemessa>(f, "GerarRemessa", [] {}, c, linhas);
        benchmark::DoNotOptimize(linhas.data());
    }
    state.SetItemsProcessed(state.iterations() * kTitulos);
}
BENCHMARK(BM_Remessa341Motor);

void BM_Remessa341Snprintf(benchmark::State& state) {
    std::vector<std::string> linhas(kTitulos + 2);
    char b[512];
    for (auto _ : state) {
        std::snprintf(b, sizeof b, "01REMESSA01%-15s%04d00%05d%-1s%8s%-30s%03d%-15s%06d%294s%06d", "COBRANCA", 57,
                      12345, "7", "", "FRIGORIFICO BOA CARNE LTDA", 341, "BANCO ITAU S.A.", 20524, "", 1);
        linhas[0] = b;
        for (int i = 0; i < kTitulos; ++i) {
            std::snprintf(b, sizeof b,
                          "1%02d%014lld%04d00%05d%-1s%8s%-25s%08d%013d%03d%21sI%02d%-10s%06d%013lld%03d%05d%02d%-1s%06d"
                          "%4s%013d%06d%013d%013d%013d%02d%014d%-30s%10s%-40s%-12s%08d%-15s%2s%43s%06d",
                          2, 12345678000195LL, 57, 12345, "7", "", "NF", 10000000 + i, 0, 109, "", 1, "", 100524,
                          (100LL + i) * 100, 341, 0, 5, "N", 20524, "", 0, 0, 0, 0, 0, 1, 0, "JOSE DA SILVA", "",
                          "RUA DAS FLORES", "", 0, "SAO PAULO", "", "", i + 2);
            linhas[std::size_t(i) + 1] = b;
        }
        std::snprintf(b, sizeof b, "9%393s%06d", "", kTitulos + 2);
        linhas[kTitulos + 1] = b;
        benchmark::DoNotOptimize(linhas.data());
    }
    state.SetItemsProcessed(state.iterations() * kTitulos);
}
BENCHMARK(BM_Remessa341Snprintf);

std::string texto() {
    std::string s;
    for (int i = 0; i < kTitulos; ++i) s += std::string(380, 'A') + "ÇÃO São José – €\r\n";
    return s;
}

void BM_Windows1252Codec(benchmark::State& state) {
    const std::string s = texto();
    for (auto _ : state) benchmark::DoNotOptimize(sys::EncodeWindows1252(s).bytes.data());
    state.SetBytesProcessed(state.iterations() * std::int64_t(s.size()));
}
BENCHMARK(BM_Windows1252Codec);

void BM_Windows1252Iconv(benchmark::State& state) {
    const std::string s = texto();
    iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
    std::string saida(s.size(), '\0');
    for (auto _ : state) {
        char* in = const_cast<char*>(s.data());
        std::size_t nin = s.size();
        char* out = saida.data();
        std::size_t nout = saida.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        iconv(cd, &in, &nin, &out, &nout);
        benchmark::DoNotOptimize(saida.data());
    }
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * std::int64_t(s.size()));
}
BENCHMARK(BM_Windows1252Iconv);

}  // namespace

BENCHMARK_MAIN();
