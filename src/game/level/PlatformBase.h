// A pooled stretch of track. Its length along the track is the z of its scale, its width the x.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"

namespace game {

enum class PlatformType : std::int32_t {
  CLASSIC = 0,  // an ordinary stretch of track
  FINISH = 1,
  RESULT = 2,  // where the car choice and the race take place
};

class PlatformBase : public gd::Component {
 public:
  // True while handed out by the pool, false while idle in it.
  bool Active() const { return _active; }
  virtual game::PlatformType PlatformType() const { return game::PlatformType::CLASSIC; }

  void Activate();
  void Deactivate();

 private:
  bool _active = false;
};

}  // namespace game
