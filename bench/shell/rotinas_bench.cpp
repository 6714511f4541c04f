// The common routines against the raw library calls they stand on.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <charconv>
#include <string>

#include "shell/DigitosVerificadores.h"
#include "shell/Rotinas.h"
#include "shell/Sha1Texto.h"

namespace {

// Both SHA-1 benchmarks hash this same kilobyte, so the gap between them is what the routine adds.
const std::string kTexto(1024, 'a');

void BM_SHA1Texto(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(shell::SHA1Texto(kTexto));
}
BENCHMARK(BM_SHA1Texto);

void BM_RawEvpSha1(benchmark::State& st) {
    unsigned char d[20];
    unsigned int n = 0;
    for (auto _ : st) {
        // A SHA-1 digest is 20 bytes, the size of d; the raw side stops at those bytes and makes
        // no text of them.
        EVP_Digest(kTexto.data(), kTexto.size(), d, &n, EVP_sha1(), nullptr);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_RawEvpSha1);

void BM_TextoParaFloat(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(shell::TextoParaFloat("1.234.567,89", -1));
}
BENCHMARK(BM_TextoParaFloat);

void BM_RawFromChars(benchmark::State& st) {
    // The same number as above without its grouping dots and with a point for the comma, since
    // from_chars accepts neither grouping nor a decimal comma.
    const std::string t = "1234567.89";
    for (auto _ : st) {
        double v = 0;
        std::from_chars(t.data(), t.data() + t.size(), v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_RawFromChars);

void BM_Modulo11Chave(benchmark::State& st) {
    // The key is the 43 digits that precede the check digit in a 44-digit NF-e access key.
    for (auto _ : st)
        benchmark::DoNotOptimize(shell::Modulo11("5206043300991100250655012000000780026730161", 9, false));
}
BENCHMARK(BM_Modulo11Chave);

}  // namespace

BENCHMARK_MAIN();
