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
