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
  // Whether a copy handed out again while still on may simply stay on: a stretch of track holds nothing that a
  // switch off and on would reset. The result platform's race is reset by that switch, so the pool switches it.
  virtual bool StaysOnWhenReused() const { return true; }
  void Reuse() { _active = true; }

 private:
  bool _active = false;
};

}  // namespace game
