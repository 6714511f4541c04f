#pragma once
// A benchmark's fixed iteration count and its fixtures' sizes, or one iteration over a small fixture
// in a smoke run (scripts/bench --smoke sets ZV_BENCH_SMOKE), which only shows that every benchmark
// still runs to its end: the timed run measures the full sizes.
#include <cstdlib>

namespace zv_bench {

inline bool smoke() { return std::getenv("ZV_BENCH_SMOKE") != nullptr; }

// ZV_BENCH_ITERATIONS sets every fixed count at once, for an instruction count under valgrind, where
// a handful of iterations says as much as the hundreds a timing needs.
inline int iterations(int n) {
  if (smoke()) return 1;
  if (const char* fixed = std::getenv("ZV_BENCH_ITERATIONS")) return std::atoi(fixed) > 0 ? std::atoi(fixed) : n;
  return n;
}

// `full` rows, items, documents... in a timed run; `small` in a smoke run, enough for every step of
// the benchmark to meet its fixture's shape (a second page, a second day, the row it looks for).
inline int size(int full, int small) { return smoke() ? small : full; }

}  // namespace zv_bench
