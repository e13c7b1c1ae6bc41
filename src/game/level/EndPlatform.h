// The finish platform.
#pragma once

#include "game/level/PlatformBase.h"

namespace game {

class EndPlatform : public PlatformBase {
 public:
  game::PlatformType PlatformType() const override { return game::PlatformType::FINISH; }
};

}  // namespace game
