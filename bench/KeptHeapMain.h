#pragma once
// The main of a benchmark whose runs build and free large trees. Freed heap pages are kept: otherwise
// each iteration pays page faults for the previous one's tree, which swamps what is measured and
// depends on what else happens to be on the heap.
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace benchsupport {

inline int runKeepingFreedHeap(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 512 << 20);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchsupport
