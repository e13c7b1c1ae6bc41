// The tutorial's text box and its OK button. The tutorial's steps show and hide it, set its text and hide or reveal
// the button; the menus make the button stop taking taps as soon as it is pressed.
#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace gd {
class Button;
class FieldReader;
class Text;
}  // namespace gd

namespace game {

class TutorialView : public gd::Component {
 public:
  void Activate();
  void Deactivate();
  // Hidden and not clickable.
  void HideButton();
  // Shown and clickable.
  void RevealButton();
  void SetText(const std::string& text);
  // Only whether the button takes taps.
  void ChangeButtonInteractable(bool active);

  // Read-outs.
  bool shown() const;
  bool buttonShown() const;
  bool buttonInteractable() const;
  std::string text() const;

  // [SECTION] Editor fields.
  gd::Text* _tutorialText = nullptr;
  gd::Button* okButton = nullptr;

  static void Read(TutorialView& view, gd::FieldReader& fields);
};

}  // namespace game
