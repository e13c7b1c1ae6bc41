// Replaces the global allocation operators so the game can report its heap use. Each block carries a small
// header with its size; the header keeps the block aligned for any type.
#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/Memory.h"

namespace {

// Bytes requested by callers, without the header and padding added to each block.
std::atomic<std::int64_t> g_current{0};
std::atomic<std::int64_t> g_peak{0};
std::atomic<std::uint64_t> g_count{0};
// Set on a thread while an UncountedScope lives there.
thread_local bool t_uncounted = false;
std::atomic<gd::memory::AllocationHook> g_hook{nullptr};

// The smallest alignment handed out, at least 16.
constexpr std::size_t kHeader = alignof(std::max_align_t) > 16 ? alignof(std::max_align_t) : 16;

struct Header {
  std::size_t size;    // 0 for a block left out of the count
  std::size_t offset;  // from the malloc'd start to the user pointer
};
static_assert(sizeof(Header) <= kHeader);

// Adds the change and raises the peak if needed. A failed exchange reloads the peak, so if this
// thread has 120 and another has just stored 150, the loop ends and leaves 150.
void Account(std::int64_t delta) {
  std::int64_t now = g_current.fetch_add(delta, std::memory_order_relaxed) + delta;
  std::int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

// Lays out padding, header, then the user's block. With align 64 and malloc returning 0x1000,
// start is 0x1010, the user pointer rounds up to 0x1040, the header sits at 0x1030 and offset is
// 64.
void* Allocate(std::size_t size, std::size_t align) {
  if (align < kHeader) align = kHeader;
  // Room for the header before an aligned user pointer.
  std::size_t total = size + align + sizeof(Header);
  char* raw = static_cast<char*>(std::malloc(total));
  if (!raw) return nullptr;
  std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(Header);
  std::uintptr_t user = (start + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
  Header* h = reinterpret_cast<Header*>(user) - 1;
  // Size 0 means a later release subtracts nothing, even if it happens outside the uncounted scope
  // or on another thread.
  h->size = t_uncounted ? 0 : size;
  h->offset = user - reinterpret_cast<std::uintptr_t>(raw);
  if (t_uncounted) return reinterpret_cast<void*>(user);
  Account(static_cast<std::int64_t>(size));
  g_count.fetch_add(1, std::memory_order_relaxed);
  if (gd::memory::AllocationHook hook = g_hook.load(std::memory_order_relaxed)) {
    // The flag also stops recursion: an allocation inside the hook returns above before it reaches
    // the hook again.
    t_uncounted = true;  // the hook's own blocks (a backtrace's buffers) stay out of the count
    hook(size);
    t_uncounted = false;
  }
  return reinterpret_cast<void*>(user);
}

// Reads the header just below the user pointer, so it must only get pointers that Allocate
// returned. The offset leads back to the address malloc gave, which is the one free needs.
void Release(void* p) noexcept {
  if (!p) return;
  Header* h = static_cast<Header*>(p) - 1;
  Account(-static_cast<std::int64_t>(h->size));
  std::free(static_cast<char*>(p) - h->offset);
}

// Retries after each call of the new-handler, which may free memory, install another handler or
// throw. The loop ends with a block or an exception.
void* AllocateOrThrow(std::size_t size, std::size_t align) {
  for (;;) {
    if (void* p = Allocate(size, align)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

namespace gd::memory {
std::int64_t CurrentBytes() { return g_current.load(std::memory_order_relaxed); }
std::int64_t PeakBytes() { return g_peak.load(std::memory_order_relaxed); }
// The peak restarts from the bytes in use now, not from zero.
void ResetPeak() { g_peak.store(g_current.load(std::memory_order_relaxed), std::memory_order_relaxed); }
std::uint64_t AllocationCount() { return g_count.load(std::memory_order_relaxed); }
bool Counting() { return true; }
void SetAllocationHook(AllocationHook hook) { g_hook.store(hook, std::memory_order_relaxed); }
// Keeping the previous value lets scopes nest: leaving an inner one does not resume counting while
// an outer one lives.
UncountedScope::UncountedScope() : _previous(t_uncounted) { t_uncounted = true; }
UncountedScope::~UncountedScope() { t_uncounted = _previous; }
}  // namespace gd::memory

void* operator new(std::size_t size) { return AllocateOrThrow(size, 0); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<std::size_t>(a)); }
// Every delete form ends in Release; the size and alignment arguments are ignored because the
// header already holds what is needed.
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
