#pragma once
// Large blocks (rows of an opened dataset, its row orders) kept for the next open instead of being
// handed back to the system: a fresh block costs a page fault per 4 KB the first time it is
// touched, which dominates the reading of a big result. Blocks come in power-of-two sizes from
// 64 KB; at most a bounded number of bytes is kept, the rest is freed.
#include <cstddef>
#include <new>

namespace data {

class BlockPool {
 public:
  static constexpr std::size_t kMinBlock = std::size_t{64} << 10;
  static constexpr std::size_t kMaxKept = std::size_t{96} << 20;

  // bytes is rounded up to the block size that serves it; give back with the same byte count.
  static void* Take(std::size_t bytes);
  static void Give(void* block, std::size_t bytes) noexcept;
  static std::size_t BlockSize(std::size_t bytes);
  static std::size_t KeptBytes();
};

// An allocator for vectors that may grow large: big buffers go through the pool, small ones to
// the heap as usual.
template <class T>
struct PooledAllocator {
  using value_type = T;
  PooledAllocator() = default;
  template <class U>
  PooledAllocator(const PooledAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    std::size_t bytes = n * sizeof(T);
    if (bytes < BlockPool::kMinBlock) return static_cast<T*>(::operator new(bytes));
    return static_cast<T*>(BlockPool::Take(bytes));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    std::size_t bytes = n * sizeof(T);
    if (bytes < BlockPool::kMinBlock) ::operator delete(p);
    else BlockPool::Give(p, bytes);
  }
  template <class U>
  bool operator==(const PooledAllocator<U>&) const noexcept { return true; }
};

}  // namespace data
