// The end screen. Stand-in: it only remembers whether it is shown and whether its claim buttons take taps.
#pragma once

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace game {

class EndMenuView : public gd::Component {
 public:
  void In() {
    shown = true;
    buttonsInteractable = true;
  }
  void Out() { shown = false; }
  void MakeButtonsUninteractable() { buttonsInteractable = false; }
  void CoverScreen(gd::Vector2 /*size*/, float /*duration*/) {}

  bool shown = false;
  bool buttonsInteractable = true;
};

}  // namespace game
