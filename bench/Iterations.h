#pragma once
// A benchmark's fixed iteration count and its fixtures' sizes, or one iteration over a small fixture
// in a smoke run (scripts/bench --smoke sets ZV_BENCH_SMOKE), which only shows that every benchmark
// still runs to its end: the timed run measures the full sizes.
#include <cstdlib>

namespace zv_bench {

inline bool smoke() { return std::getenv("ZV_BENCH_SMOKE") != nullptr; }

inline int iterations(int n) { return smoke() ? 1 : n; }

// `full` rows, items, documents... in a timed run; `small` in a smoke run, enough for every step of
// the benchmark to meet its fixture's shape (a second page, a second day, the row it looks for).
inline int size(int full, int small) { return smoke() ? small : full; }

}  // namespace zv_bench
