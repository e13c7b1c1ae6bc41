// Binds the toggle on its object to one of the player's switches (PlayerSettings): "sound", "vibration" or
// "analytics". The toggle shows the stored value when it wakes; a click flips the switch, which is saved at once.
#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace gd {
class Toggle;
}

namespace game {

class SettingToggle : public gd::Component {
 public:
  void Awake() override;
  void OnEnable() override;  // shows the stored value again (a test or another toggle may have changed it)

  std::string setting;  // "sound", "vibration" or "analytics"

 private:
  bool Stored() const;
  gd::Toggle* _toggle = nullptr;
};

}  // namespace game
