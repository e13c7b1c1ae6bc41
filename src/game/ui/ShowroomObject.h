// A showroom stand. Stand-in: only the pooled flag; the car copy, the turntable and selection come with the
// showroom.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class ShowroomObject : public gd::Component {
 public:
  bool IsActive() const { return _isActive; }
  void Activate();
  void Deactivate();

 private:
  bool _isActive = false;
};

}  // namespace game
