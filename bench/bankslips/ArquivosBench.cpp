// A CNAB400 remittance of 341 through the record engine (field tables, fitting of every field, the
// exact-length check), beside the same lines written by hand from the same titles, each value fitted
// on the way (a writer of its own has the same fitting to do: fitting values in advance, as this
// pair once did, left the engine's fitting without a counterpart); and the Windows-1252 encoding of
// the file beside glibc's iconv on the same text.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/Iterations.h"
#include "bankslips/engine/RegistroBancos.h"
#include "bankslips/engine/Formatacao.h"
#include "bankslips/files/Cobranca.h"
#include "bankslips/files/Codigos.h"
#include "bankslips/files/Fontes.h"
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

// One file of each side is a function of its own, for an instruction count of it alone:
//   valgrind --tool=callgrind --toggle-collect='*remessaPeloMotor*' bench_bankslips_arquivos
//     --benchmark_filter='BM_Remessa341Motor$' --benchmark_min_time=0.000000001   (one command line;
//   '*remessaAMao*' and BM_Remessa341AMao for the other side)
[[gnu::noinline]] void remessaPeloMotor(const FabricaBanco& f, TgbCobranca& c, std::vector<std::string>& linhas) {
    ChamaOperacao<OperacaoRemessa>(f, "GerarRemessa", [] {}, c, linhas);
}

void BM_Remessa341Motor(benchmark::State& state) {
    TgbCobranca c;
    preenche(c);
    const FabricaBanco& f = *ObterClasseBanco("341");
    std::vector<std::string> linhas;
    for (auto _ : state) {
        remessaPeloMotor(f, c, linhas);
        benchmark::DoNotOptimize(linhas.data());
    }
    state.SetItemsProcessed(state.iterations() * kTitulos);
}
BENCHMARK(BM_Remessa341Motor);

// Fitting by hand, as a writer of its own must fit each title's values to the layout: blanks trimmed,
// capitals, cut and padded to the field, appended to the line; a text with accents through the shared
// routine that strips them; dates and amounts from the title's values, digit by digit.
bool simples(std::string_view s) {
    for (const char ch : s)
        if (ch != ' ' && !((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))) return false;
    return true;
}

void poe(std::string& linha, std::string_view texto, int tamanho, bool esquerda, char pad) {
    if (!simples(texto)) {
        linha += FormatarCampo(std::string(texto), tamanho, esquerda, pad);
        return;
    }
    std::size_t inicio = 0, fim = texto.size();
    while (inicio < fim && texto[inicio] == ' ') ++inicio;
    while (fim > inicio && texto[fim - 1] == ' ') --fim;
    const std::size_t tam = std::size_t(tamanho), n = fim - inicio, vazio = n < tam ? tam - n : 0;
    if (!esquerda) linha.append(vazio, pad);
    const std::size_t de = esquerda || n <= tam ? inicio : fim - tam;
    for (std::size_t i = de, ate = std::min(fim, de + tam); i < ate; ++i)
        linha += texto[i] >= 'a' && texto[i] <= 'z' ? char(texto[i] - 32) : texto[i];
    if (esquerda) linha.append(vazio, pad);
}

void a(std::string& l, std::string_view texto, int tamanho) { poe(l, texto, tamanho, true, ' '); }
void n(std::string& l, std::string_view texto, int tamanho) { poe(l, texto, tamanho, false, '0'); }

// v in `largura` digits, zeros on the left (the fields are wide enough for the values written).
void digitos(std::string& l, long long v, int largura) {
    char b[24];
    int i = int(sizeof b);
    do {
        b[--i] = char('0' + v % 10);
        v /= 10;
    } while (v > 0 && i > 0);
    l.append(std::size_t(std::max(0, largura - (int(sizeof b) - i))), '0');
    l.append(b + i, sizeof b - std::size_t(i));
}

void centavos(std::string& l, const Currency& v) { digitos(l, static_cast<long long>(v.Centavos()), 13); }

void ddmmaa(std::string& l, TDateTime d, bool zerosSemData = false) {
    if (d == 0 && zerosSemData) {
        l += "000000";
        return;
    }
    shell::PartesDataHora p{};
    shell::DecodificaDataHora(p, d);
    digitos(l, p[2] % 100, 2);
    digitos(l, p[1] % 100, 2);
    digitos(l, p[0] % 100, 2);
}

[[gnu::noinline]] void remessaAMao(const TgbCobranca& c, std::vector<std::string>& linhas) {
    using namespace bankslips::arquivos;
    const TgbTitulo& primeiro = c.Titulos[0];
    const auto& conta = primeiro.Cedente.ContaBancaria;
    std::string& h = linhas[0];
    h.clear();
    h += "01REMESSA01";
    a(h, "COBRANCA", 15);
    n(h, conta.CodigoAgencia, 4);
    h += "00";
    n(h, conta.NumeroConta, 5);
    a(h, conta.DigitoConta, 1);
    h.append(8, ' ');
    a(h, primeiro.Cedente.Nome, 30);
    n(h, conta.Banco.Codigo(), 3);
    a(h, conta.Banco.Nome(), 15);
    ddmmaa(h, c.DataArquivo);
    h.append(294, ' ');
    h += "000001";
    for (int i = 0; i < kTitulos; ++i) {
        const TgbTitulo& t = c.Titulos[i];
        const auto& ct = t.Cedente.ContaBancaria;
        std::string& l = linhas[std::size_t(i) + 1];
        l.clear();
        l += '1';
        n(l, *CodigoDe(Inscricoes400(), t.Cedente.TipoInscricao), 2);
        n(l, t.Cedente.NumeroCPFCGC, 14);
        n(l, ct.CodigoAgencia, 4);
        l += "00";
        n(l, ct.NumeroConta, 5);
        a(l, ct.DigitoConta, 1);
        l.append(8, ' ');
        a(l, t.SeuNumero, 25);
        n(l, t.NossoNumero, 8);
        l.append(13, '0');
        n(l, t.Carteira, 3);
        l.append(21, ' ');
        l += 'I';
        n(l, *CodigoDe(OcorrenciasRemessa341(), t.TipoOcorrencia), 2);
        a(l, t.NumeroDocumento, 10);
        ddmmaa(l, t.DataVencimento);
        centavos(l, t.ValorDocumento);
        n(l, ct.Banco.Codigo(), 3);
        l.append(5, '0');
        n(l, CodigoDe(EspeciesRemessa341(), t.EspecieDocumento).value_or("99"), 2);
        a(l, t.AceiteDocumento == TAceiteDocumento::adSim ? "A" : "N", 1);
        ddmmaa(l, t.DataDocumento);
        l.append(4, ' ');
        centavos(l, t.ValorMoraJuros);
        ddmmaa(l, t.DataDesconto, true);
        centavos(l, t.ValorDesconto);
        centavos(l, t.ValorIOF);
        centavos(l, t.ValorAbatimento);
        n(l, *CodigoDe(Inscricoes400(), t.Sacado.TipoInscricao), 2);
        n(l, t.Sacado.NumeroCPFCGC, 14);
        a(l, t.Sacado.Nome, 30);
        l.append(10, ' ');
        a(l, EnderecoCompleto(t.Sacado.Endereco), 40);
        a(l, t.Sacado.Endereco.Bairro, 12);
        poe(l, t.Sacado.Endereco.CEP.str(), 8, true, '0');
        a(l, t.Sacado.Endereco.Cidade, 15);
        poe(l, t.Sacado.Endereco.Estado.str(), 2, false, ' ');
        l.append(43, ' ');
        digitos(l, i + 2, 6);
    }
    std::string& f = linhas[kTitulos + 1];
    f.assign(1, '9');
    f.append(393, ' ');
    digitos(f, kTitulos + 2, 6);
}

void BM_Remessa341AMao(benchmark::State& state) {
    TgbCobranca c;
    preenche(c);
    std::vector<std::string> linhas(kTitulos + 2);
    for (auto _ : state) {
        remessaAMao(c, linhas);
        benchmark::DoNotOptimize(linhas.data());
    }
    // The lines must be the engine's, or the pair compares different work.
    std::vector<std::string> motor;
    ChamaOperacao<OperacaoRemessa>(*ObterClasseBanco("341"), "GerarRemessa", [] {}, c, motor);
    if (motor != linhas) state.SkipWithError("as linhas escritas à mão diferem das do motor");
    state.SetItemsProcessed(state.iterations() * kTitulos);
}
BENCHMARK(BM_Remessa341AMao);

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
