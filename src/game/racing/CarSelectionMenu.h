// The power equaliser banner, shown when the player has chosen a car: the car's power and the percentage collected
// through the gates during the run, equalised side by side — the percentage counts down to 0 while the power counts
// up by it. The menus make the banner's object active, bring it in, start the equalising and take it out.
//
// Hidden layout (authored): text area and overlay at scale 0, the band 0 high, the flags 1000 units outside their
// shown places.
#pragma once

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {
class RectTransform;
class Text;
}  // namespace gd

namespace game {

class CarSelectionMenu : public gd::Component {
 public:
  void In();
  void Out();

  // The power counts up by `additionalPower` percent over duration - 0.2 s (then pops); the percentage counts
  // down to 0 over `duration`, draining the level's collected power with it.
  void StartEqualizing(float basePower, float additionalPower, float duration);
  void IncreaseBasePowerText(float basePower, float increasePercentage, float duration);
  void DecreaseAdditionalPowerText(float increasePercentage, float duration);

  gd::Text* basePowerText = nullptr;
  gd::Text* additionalPowerText = nullptr;  // "+{0}%"
  gd::RectTransform* leftFlag = nullptr;
  gd::RectTransform* rightFlag = nullptr;
  gd::RectTransform* textArea = nullptr;
  gd::RectTransform* overlay = nullptr;
  gd::RectTransform* background = nullptr;  // the band; its size is animated

 private:
  gd::Vector2 leftFlagAnchoredPos{-350, 0};
  gd::Vector2 rightFlagAnchoredPos{350, 0};
};

}  // namespace game
