// Runs every tween of one engine, in the order they were started.
#pragma once

#include <cstddef>

namespace gd {

class TweenManager {
 public:
  // Frame-loop step: advance by the frame's game-time and unscaled steps.
  void Update(float deltaTime, float unscaledDeltaTime);
  // Forgets every tween aimed at `target` without completing it (the target is going away).
  void Forget(const void* target);
  std::size_t ActiveCount() const;
};

}  // namespace gd
