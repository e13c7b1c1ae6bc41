// A grain of the grain effect: a small physics body that effectors multiply once.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"

namespace game {

class Grain : public gd::Component {
 public:
  // An upward or downward kick: an impulse of (0, u, 0), u uniform in [-2, 2].
  void ApplyForce();

  std::int32_t id = 0;
  bool isCloned = false;  // already multiplied, or a copy: effectors let it pass
};

}  // namespace game
