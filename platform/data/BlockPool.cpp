#include "platform/data/BlockPool.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace data {

namespace {

constexpr int kClasses = 24;  // 64 KB .. 512 GB, far beyond any result

struct Pool {
  std::mutex lock;
  std::vector<void*> free[kClasses];
  std::size_t kept = 0;
};

// Never destroyed: datasets held in static objects may give blocks back during exit.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

// The smallest class whose blocks hold `bytes`: the power of two above them, counted from the
// smallest block.
int ClassOf(std::size_t bytes) {
  static_assert(BlockPool::kMinBlock == std::size_t{1} << 16);
  if (bytes <= BlockPool::kMinBlock) return 0;
  return std::min(static_cast<int>(std::bit_width((bytes - 1) >> 16)), kClasses - 1);
}

}  // namespace

std::size_t BlockPool::BlockSize(std::size_t bytes) { return kMinBlock << ClassOf(bytes); }

void* BlockPool::Take(std::size_t bytes) {
  int c = ClassOf(bytes);
  Pool& pool = ThePool();
  {
    std::lock_guard<std::mutex> g(pool.lock);
    if (!pool.free[c].empty()) {
      void* p = pool.free[c].back();
      pool.free[c].pop_back();
      pool.kept -= kMinBlock << c;
      return p;
    }
  }
  void* p = std::malloc(kMinBlock << c);
  if (!p) throw std::bad_alloc();
  return p;
}

void BlockPool::Give(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  int c = ClassOf(bytes);
  std::size_t size = kMinBlock << c;
  Pool& pool = ThePool();
  {
    std::lock_guard<std::mutex> g(pool.lock);
    if (pool.kept + size <= kMaxKept) {
      try {
        pool.free[c].push_back(block);
        pool.kept += size;
        return;
      } catch (...) {
      }
    }
  }
  std::free(block);
}

std::size_t BlockPool::KeptBytes() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> g(pool.lock);
  return pool.kept;
}

}  // namespace data
