/*
 * Keeps a toggle and one stored player setting in step. Awake checks the setup, shows the stored
 * value and then listens for changes; OnEnable only refreshes what is shown.
 */
#include "game/ui/SettingToggle.h"

#include "game/services/AudioManager.h"
#include "game/services/PlayerSettings.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Toggle.h"

namespace game {

void SettingToggle::Awake() {
  _toggle = gameObject()->GetComponent<gd::Toggle>();
  if (!_toggle) {
    gd::Log::Error("SettingToggle on \"" + gameObject()->name() + "\": needs a Toggle on the same object");
    return;
  }
  // The listener's last branch takes whatever name is left as analytics, so an unknown one has to
  // stop here, before the listener is added.
  if (setting != "sound" && setting != "vibration" && setting != "analytics") {
    gd::Log::Error("SettingToggle on \"" + gameObject()->name() + "\": \"setting\" is \"" + setting +
                   "\", expected \"sound\", \"vibration\" or \"analytics\"");
    return;
  }
  // Set without notifying, so that showing the value neither saves it nor plays the click.
  _toggle->SetIsOnWithoutNotify(Stored());
  _toggle->onValueChanged.AddListener([this](bool on) {
    PlayerSettings& settings = PlayerSettings::Instance();
    if (setting == "sound")
      settings.SetSound(on);
    else if (setting == "vibration")
      settings.SetVibration(on);
    else
      settings.SetAnalytics(on);
    // Comes after the store, so the click is requested under the new setting.
    if (AudioManager* audio = AudioManager::Instance()) audio->Play("button-click", false);
  });
}

void SettingToggle::OnEnable() {
  // _toggle is null if Awake found none.
  if (_toggle) _toggle->SetIsOnWithoutNotify(Stored());
}

bool SettingToggle::Stored() const {
  const PlayerSettings& settings = PlayerSettings::Instance();
  if (setting == "analytics") return settings.analytics();
  return setting == "sound" ? settings.sound() : settings.vibration();
}

}  // namespace game
