#pragma once
// A benchmark's fixed iteration count, or one iteration in a smoke run (scripts/bench --smoke sets
// ZV_BENCH_SMOKE), which only shows that every benchmark still runs to its end.
#include <cstdlib>

namespace zv_bench {

inline int iterations(int n) { return std::getenv("ZV_BENCH_SMOKE") ? 1 : n; }

}  // namespace zv_bench
