#include "platform/core/BlockPool.h"

// Under the address sanitizer a block on a free list is poisoned past its link, so a use after release is still
// reported while the pool recycles as it does in play (the allocation-free checks run in that build too); the link
// stays readable so the leak checker follows the list instead of calling every free block a leak.
#if defined(__SANITIZE_ADDRESS__)
#define GD_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GD_POOL_ASAN 1
#endif
#endif
#ifdef GD_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace gd {

namespace {

#ifdef GD_POOL_ASAN
void Poison(void* block, std::size_t size) {
  __asan_poison_memory_region(static_cast<char*>(block) + sizeof(void*), size - sizeof(void*));
}
void Unpoison(void* block, std::size_t size) { __asan_unpoison_memory_region(block, size); }
#else
void Poison(void*, std::size_t) {}
void Unpoison(void*, std::size_t) {}
#endif

// Free blocks of each size class (multiples of 64 bytes up to 4 KiB), linked through their own first bytes. Plain
// pointers, never destroyed, so a block released by a late static destructor still finds them.
constexpr std::size_t kGrain = 64, kClasses = 64;
struct FreeBlock {
  FreeBlock* next;
};
FreeBlock* g_free[kClasses] = {};

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }  // 1 .. kClasses when pooled

}  // namespace

void* BlockPool::Allocate(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (c == 0 || c > kClasses) return ::operator new(size);
  if (FreeBlock* block = g_free[c - 1]) {
    Unpoison(block, c * kGrain);
    g_free[c - 1] = block->next;
    return block;
  }
  return ::operator new(c * kGrain);
}

void BlockPool::Release(void* block, std::size_t size) noexcept {
  if (!block) return;
  const std::size_t c = ClassOf(size);
  if (c == 0 || c > kClasses) {
    ::operator delete(block);
    return;
  }
  auto* free = static_cast<FreeBlock*>(block);
  free->next = g_free[c - 1];
  g_free[c - 1] = free;
  Poison(block, c * kGrain);
}

}  // namespace gd
