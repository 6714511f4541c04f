#pragma once
// A benchmark that runs its raw counterpart's work beside its own in every iteration, the two parts
// taking turns at going first, so that both meet the machine as it is at that moment: on a shared
// machine two benchmarks timed minutes apart can each meet another load, which moves their ratio
// more than the gap being measured. The iteration's time is the screen's part alone; the counter
// "razao" is the screen's parts over the raw parts of the same iterations (scripts/bench prints it
// against the counterpart bench/pairs.tsv names).
#include <benchmark/benchmark.h>

#include <chrono>

namespace zv_bench {

// `antes` prepares the screen's part outside the time (what its own benchmark does with the timer
// paused); each part runs `vezes` times a turn, for parts too short to time one by one.
template <class Antes, class Tela, class Cru>
void pareado(benchmark::State& state, Antes&& antes, Tela&& tela, Cru&& cru, int vezes = 1) {
    using relogio = std::chrono::steady_clock;
    double telaSo = 0, cruSo = 0;
    bool telaPrimeiro = false;
    for (auto _ : state) {
        telaPrimeiro = !telaPrimeiro;
        double parteTela = 0;
        for (int parte = 0; parte < 2; ++parte) {
            if ((parte == 0) == telaPrimeiro) {
                antes();
                const auto t0 = relogio::now();
                for (int i = 0; i < vezes; ++i) tela();
                parteTela = std::chrono::duration<double>(relogio::now() - t0).count();
                telaSo += parteTela;
            } else {
                const auto t0 = relogio::now();
                for (int i = 0; i < vezes; ++i) cru();
                cruSo += std::chrono::duration<double>(relogio::now() - t0).count();
            }
        }
        state.SetIterationTime(parteTela);
    }
    state.counters["razao"] = cruSo > 0 ? telaSo / cruSo : 0;
}

}  // namespace zv_bench
