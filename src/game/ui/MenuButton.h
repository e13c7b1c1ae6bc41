// Binds the button on its object to one of the menus' handlers, named in content ("action": "StartLevel"), so the
// scene says which button does what.
#pragma once

#include <string>
#include <string_view>

#include "platform/scene/Component.h"

namespace gd {
class FieldReader;
}

namespace game {

class MenuButton : public gd::Component {
 public:
  // StartLevel, EnterShowroom, ExitShowroom, NextShowroomCar, PreviousShowroomCar, OnFinishGameWithoutAds,
  // OnFinishGameWithReward, PlayNextTutorialStep.
  std::string action;

  static bool IsKnownAction(std::string_view action);
  static void Read(MenuButton& button, gd::FieldReader& fields);

  void Awake() override;

 private:
  void Run();
};

}  // namespace game
