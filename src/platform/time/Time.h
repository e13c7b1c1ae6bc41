// The frame's clocks. Game time is scaled by timeScale; unscaled time is not; the wall clock is what async delays
// wait on. In a headless run all three are simulated from the frame durations.
#pragma once

#include <cstdint>

namespace gd {

struct Time {
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

  double time = 0;           // game time since start, seconds
  double unscaledTime = 0;   // unscaled time since start
  double wallTime = 0;       // wall clock, seconds since the engine started
  double fixedTime = 0;      // game time of the last fixed step
  float deltaTime = 0;       // this frame's game-time step (the fixed step inside FixedUpdate)
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = kFixedDeltaTime;
  float timeScale = 1;
  std::uint64_t frameCount = 0;
  int targetFrameRate = -1;  // frames per second the window host aims for; -1 = as the platform likes
  bool inFixedStep = false;
};

}  // namespace gd
