// The result platform; its behaviour lives in the ResultPlatformController on the same object.
#pragma once

#include "game/level/PlatformBase.h"

namespace game {

class ResultPlatform : public PlatformBase {
 public:
  game::PlatformType PlatformType() const override { return game::PlatformType::RESULT; }
  bool StaysOnWhenReused() const override { return false; }
};

}  // namespace game
