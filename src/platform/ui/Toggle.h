// An on / off switch: a click flips isOn and notifies onValueChanged with the new value. Its `graphic` (the check
// mark) is shown at full alpha while on and hidden (alpha 0) while off.
#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace gd {

class Toggle : public Selectable {
 public:
  Image* graphic = nullptr;
  UiEvent<bool> onValueChanged;

  bool isOn() const { return _isOn; }
  // Notifies onValueChanged only when the value changes.
  void SetIsOn(bool value) {
    if (value == _isOn) return;
    SetIsOnWithoutNotify(value);
    onValueChanged.Invoke(value);
  }
  void SetIsOnWithoutNotify(bool value) {
    _isOn = value;
    ShowGraphic();
  }
  void Click() override { SetIsOn(!_isOn); }
  void Awake() override { ShowGraphic(); }

 private:
  void ShowGraphic() {
    if (graphic) graphic->color.a = _isOn ? 1.0f : 0.0f;
  }
  bool _isOn = true;
};

}  // namespace gd
