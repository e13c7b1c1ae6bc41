// Blocks of a few sizes, recycled instead of given back, for the small objects the game makes and ends during play
// (coroutine frames, tween bodies, task results): once the game has had its most at once, making one allocates
// nothing. Main thread only. Sanitizer builds take each block from the heap, so a use after release is still caught.
#pragma once

#include <cstddef>
#include <new>

namespace gd {

struct BlockPool {
  static void* Allocate(std::size_t size);
  // `size` is the one given to Allocate.
  static void Release(void* block, std::size_t size) noexcept;
};

// A standard allocator over the pool, for std::allocate_shared and the like.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(BlockPool::Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { BlockPool::Release(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const {
    return true;
  }
};

}  // namespace gd
