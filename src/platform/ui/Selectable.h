// What a press can land on: the base of Button and Toggle. A press that begins on an interactable selectable is
// consumed (gameplay never sees it); releasing it over the same selectable clicks it.
#pragma once

#include "platform/scene/Component.h"

namespace gd {

class Image;

class Selectable : public Component {
 public:
  bool interactable = true;
  Image* targetGraphic = nullptr;  // the graphic that shows the pressed and disabled looks

  // Interactable, active and enabled, and no enclosing canvas group forbids it.
  bool IsInteractable() const;
  // What a completed press does.
  virtual void Click() = 0;
  // The finger pressing it, or -1.
  int pressedFinger() const { return _pressedFinger; }

  void OnDisable() override { _pressedFinger = -1; }

 private:
  friend class EventSystem;
  int _pressedFinger = -1;
};

}  // namespace gd
