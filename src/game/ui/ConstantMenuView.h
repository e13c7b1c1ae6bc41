// The persistent header: the level number, the money, the keys, and the power panel with the power collected in
// this level (a percentage and a bar), plus a short count-up of each power gain. The player record and the level
// state tell it about changes through four static hooks; it follows them only while it is enabled, so the
// showroom overview, which hides it, leaves its texts as they were until the next refresh.
//
// The power panel rests at anchored y 0 (the header), moves to y -1200 (the centre) while a car is being powered
// up, to -5000 (out of view) when that ends, and drops back in from y 500.
#pragma once

#include "game/base/Hook.h"
#include "platform/scene/Component.h"

namespace gd {
class FieldReader;
class Image;
class RectTransform;
class Text;
}  // namespace gd

namespace game {

class ConstantMenuView : public gd::Component {
 public:
  static inline Hook<> OnKeyCollected;
  static inline Hook<> OnCollectedPowerChanged;
  static inline Hook<> OnMoneyChanged;
  static inline Hook<int> OnPowerPercentageNeedsToAnimate;  // the power just added

  static constexpr float kPanelHeaderY = 0;
  static constexpr float kPanelCenterY = -1200;
  static constexpr float kPanelOutOfViewY = -5000;
  static constexpr float kPanelDropFromY = 500;

  // Level, keys, money and power, in this order.
  void UpdateEverything();
  // "Level " and the level index + 1; also empties the bar at once.
  void UpdateLevelText();
  void UpdateMoneyText();
  void UpdateKeyText();
  // "+{power}%", then the bar follows.
  void UpdatePowerText();

  void MovePowerPanelToCenter();
  void MovePowerPanelToHeader();
  void MovePowerPanelToOutOfTheView();

  // [SECTION] Editor fields.
  gd::RectTransform* powerPanel = nullptr;
  gd::Text* levelText = nullptr;
  gd::Text* moneyText = nullptr;
  gd::Text* keyText = nullptr;
  gd::Text* powerText = nullptr;
  gd::Text* powerPercentageText = nullptr;  // the count-up of the last gain; hidden when idle
  gd::Image* powerFill = nullptr;

  static void Read(ConstantMenuView& view, gd::FieldReader& fields);
  void OnEnable() override;
  void OnDisable() override;

 private:
  void FillPowerBar();
  void AnimatePowerPercentageText(int to);
  void MovePowerPanelY(float to);
  static void Punch(gd::Text* label);
  // The power gain's count-ups under way, in a few kept slots (a gate's gain counts for half a second, and gates
  // come seconds apart): callbacks that capture the view and a slot fit in a tween's function without a heap block.
  struct CountUp {
    float count = 0;
    bool plus = false;
  };
  static constexpr int kCountUps = 8;
  CountUp _countUps[kCountUps];
  int _nextCountUp = 0;
};

}  // namespace game
