// The persistent header (level, money, keys, collected power). For now only its static hooks exist: the player
// record and the level state raise them, and the view subscribes its handlers while it is enabled.
#pragma once

#include "game/core/Hook.h"
#include "platform/scene/Component.h"

namespace game {

class ConstantMenuView : public gd::Component {
 public:
  static inline Hook<> OnKeyCollected;
  static inline Hook<> OnCollectedPowerChanged;
  static inline Hook<> OnMoneyChanged;
  static inline Hook<int> OnPowerPercentageNeedsToAnimate;  // the power just added

  // Stand-ins for the header's texts and power panel, called by the menus; they do nothing until the header exists.
  void UpdateLevelText() {}
  void UpdateMoneyText() {}
  void UpdateEverything() {}
  void MovePowerPanelToCenter() {}
  void MovePowerPanelToOutOfTheView() {}
  void MovePowerPanelToHeader() {}
};

}  // namespace game
