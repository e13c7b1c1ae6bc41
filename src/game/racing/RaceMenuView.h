// Stand-in for the race controls view: only the static hooks that the player's car raises. The view itself (shift
// bar, shift buttons, speedometer, nitrous button) comes later and listens here.
#pragma once

#include "game/core/Hook.h"

namespace game {

class RaceMenuView {
 public:
  // false while a shift is under way (buttons off), true when the next shift may be asked for.
  static inline Hook<bool> OnShifting;
  // The shift bar's target width and how long the current gear takes to fill it.
  static inline Hook<float, float> OnShiftDurationDetermined;
  // The number of gears of the car that starts a manual race.
  static inline Hook<int> OnShiftCountDetermined;
  // The speedometer's figure.
  static inline Hook<int> OnSpeedChanged;
};

}  // namespace game
