// A showroom stand's turntable: while started, turns its object about its own up axis at `speed` degrees per
// second of game time.
#pragma once

#include "platform/scene/Component.h"

namespace gd {
class FieldReader;
}

namespace game {

class ShowroomRotator : public gd::Component {
 public:
  void Activate() { _isStarted = true; }
  void Deactivate() { _isStarted = false; }
  bool IsStarted() const { return _isStarted; }

  float speed = 10;

  static void Read(ShowroomRotator& rotator, gd::FieldReader& fields);
  void Update() override;

 private:
  bool _isStarted = false;
};

}  // namespace game
