// The showroom browser. Stand-in: it has no stands yet, so moving between them does nothing.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class ShowroomView : public gd::Component {
 public:
  void In() {}
  void Out() {}
  void Next() {}
  void Previous() {}
};

}  // namespace game
