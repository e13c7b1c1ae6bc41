// One call that puts every static of the game back to its start state, so each test (and each fresh start of the
// game in one process) begins clean.
//
// A static registers its reset once, where it is defined:
//   static inline StaticReset _reset{[] { _instance.reset(); }};
// Hook<> registers itself (Hook.h), so static hooks need nothing more.
#pragma once

#include <cstdint>
#include <functional>

namespace game {

// Runs every registered reset, in the order they were registered.
void ResetStatics();

// Registers `reset` for ResetStatics while this object lives.
class StaticReset {
 public:
  explicit StaticReset(std::function<void()> reset);
  StaticReset(const StaticReset&) = delete;
  StaticReset& operator=(const StaticReset&) = delete;
  ~StaticReset();

 private:
  std::uint64_t _id;
};

}  // namespace game
