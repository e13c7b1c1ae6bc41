// Stand-in for the loading view until the ui folder brings it: only its static progress hook, in percent.
#pragma once

#include "game/core/Hook.h"

namespace game {

class SplashView {
 public:
  static inline Hook<float> OnLoadStatusChanged;
};

}  // namespace game
