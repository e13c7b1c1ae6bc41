// The tutorial's text box. Stand-in: it keeps its text and the state of its OK button.
#pragma once

#include <string>
#include <utility>

#include "platform/scene/Component.h"

namespace game {

class TutorialView : public gd::Component {
 public:
  void Activate() { shown = true; }
  void Deactivate() { shown = false; }
  void HideButton() {
    buttonShown = false;
    buttonInteractable = false;
  }
  void RevealButton() {
    buttonShown = true;
    buttonInteractable = true;
  }
  void SetText(std::string value) { text = std::move(value); }
  void ChangeButtonInteractable(bool active) { buttonInteractable = active; }

  bool shown = false;
  bool buttonShown = false;
  bool buttonInteractable = false;
  std::string text;
};

}  // namespace game
