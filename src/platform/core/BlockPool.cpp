#include "platform/core/BlockPool.h"

namespace gd {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
#else
constexpr bool kRecycle = true;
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
  if (!kRecycle || c == 0 || c > kClasses) return ::operator new(size);
  if (FreeBlock* block = g_free[c - 1]) {
    g_free[c - 1] = block->next;
    return block;
  }
  return ::operator new(c * kGrain);
}

void BlockPool::Release(void* block, std::size_t size) noexcept {
  if (!block) return;
  const std::size_t c = ClassOf(size);
  if (!kRecycle || c == 0 || c > kClasses) {
    ::operator delete(block);
    return;
  }
  auto* free = static_cast<FreeBlock*>(block);
  free->next = g_free[c - 1];
  g_free[c - 1] = free;
}

}  // namespace gd
