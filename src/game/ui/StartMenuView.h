// The start screen: the start button, the swipe hint, the character toggle and the button group at the right edge
// (the showroom). In brings them back, Out sends them away; the start button takes taps only while the screen is in.
#pragma once

#include <string_view>

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {
class FieldReader;
class Image;
class RectTransform;
class Text;
class Toggle;
}  // namespace gd

namespace game {

class StartMenuView : public gd::Component {
 public:
  static constexpr float kButtonGroupInX = -25;
  static constexpr float kButtonGroupOutX = 600;
  static constexpr float kSlideGuideOutY = -300;

  void In();
  void Out();
  // The toggle's handler: saves the choice of model and tells the character.
  void ToggleCharacter();
  // A line on the start screen saying why the player is back here; it goes with the screen's Out.
  void ShowNotice(std::string_view text);
  static constexpr const char* REFUSALS_RESTART_NOTICE =
      "LEVEL RESTARTED: 4 GATES YOU COULD NOT PAY\nPick up money first, or steer past red gates";

  bool shown = true;  // read-out: In was called last (the screen is visible from the scene's initial state)

  // [SECTION] Editor fields.
  gd::Image* startButton = nullptr;  // whether it takes taps is switched with the screen
  gd::RectTransform* startButtonTransform = nullptr;
  gd::RectTransform* slideGuideTransform = nullptr;
  gd::Toggle* characterToggleButton = nullptr;
  gd::RectTransform* buttonGroupRight = nullptr;
  gd::Text* noticeText = nullptr;  // its object (with its plate) shows while a notice is up

  static void Read(StartMenuView& view, gd::FieldReader& fields);
  void Awake() override;
  void Start() override;

 private:
  void SetStartButton(bool on);

  gd::Vector2 _slideGuideTransformOriginalPosition;
};

}  // namespace game
