// Stand-in for the frame-rate benchmark until the services folder brings it: Measure does nothing yet, so the
// player record stays unmeasured. Move it there when it does.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class BenchmarkManager : public gd::Component {
 public:
  void Measure() {}
};

}  // namespace game
