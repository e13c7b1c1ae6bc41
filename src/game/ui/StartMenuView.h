// The start screen. Stand-in: it only remembers whether it is shown; the start button, the swipe hint and the
// character toggle come with the menus.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class StartMenuView : public gd::Component {
 public:
  void In() { shown = true; }
  void Out() { shown = false; }
  void ToggleCharacter() {}

  bool shown = true;  // visible from the scene's initial state
};

}  // namespace game
