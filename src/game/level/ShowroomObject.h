// Stand-in for a showroom stand until the showroom is built: only the pooled flag. Move it to the ui folder then.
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
