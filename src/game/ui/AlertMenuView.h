// The one-line alert that slides over the screen ("NOT ENOUGH KEYS"). Stand-in: it remembers the alerts asked
// for; the label, its slide and fade come with the menus.
#pragma once

#include <string>
#include <string_view>

#include "platform/scene/Component.h"

namespace game {

class AlertMenuView : public gd::Component {
 public:
  // The scene's alert view, or nullptr when the scene has none.
  static AlertMenuView* Instance();

  void AlertPlayer(std::string_view text) {
    lastAlert = text;
    ++alertCount;
  }

  std::string lastAlert;
  int alertCount = 0;
};

}  // namespace game
