// How much the game has on the heap, counted by the program's global allocation operators.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gd::memory {

// Bytes currently allocated through operator new.
std::int64_t CurrentBytes();
// The most that was allocated at once since start (or the last ResetPeak).
std::int64_t PeakBytes();
void ResetPeak();
// Number of allocations since start; the difference over a stretch of frames is its allocation count.
std::uint64_t AllocationCount();
// False when the counting operators were not linked into this program.
bool Counting();

// Called on the allocating thread for each counted allocation, with its size; for a bench that asks where frames
// allocate. What the hook itself allocates is left out of the figures. Null (the default) turns it off.
using AllocationHook = void (*)(std::size_t size);
void SetAllocationHook(AllocationHook hook);

// While one lives, the blocks this thread allocates are left out of the figures above, and so is their release on
// any thread. For background work (a save being written) whose timing would otherwise make the main thread's
// figures differ between two runs of the same play.
class UncountedScope {
 public:
  UncountedScope();
  ~UncountedScope();
  UncountedScope(const UncountedScope&) = delete;
  UncountedScope& operator=(const UncountedScope&) = delete;

 private:
  bool _previous;
};

}  // namespace gd::memory
