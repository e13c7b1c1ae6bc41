// The player's two switches: sound and vibration. Kept in the preferences store under their own key
// ("player_settings", {"sound": true, "vibration": true}), apart from the player record, so switching one never
// rewrites the record. Both are on for a new player; an unreadable entry is replaced by the defaults, with a warning.
//
// The sound switch mutes the whole mix (gd::Audio); the vibration switch gates VibrationManager beside the
// configuration's UseVibration.
#pragma once

#include <memory>

#include "game/base/GameStatics.h"

namespace game {

class PlayerSettings {
 public:
  static constexpr const char* PREFS_KEY = "player_settings";

  // Loaded from the store on first use.
  static PlayerSettings& Instance();

  bool sound() const { return _sound; }
  bool vibration() const { return _vibration; }
  // Each saves at once and takes effect at once.
  void SetSound(bool on);
  void SetVibration(bool on);
  // Puts the sound switch into the mix (the mute of gd::Audio).
  void Apply() const;

 private:
  PlayerSettings();
  void Save() const;

  bool _sound = true;
  bool _vibration = true;

  static inline std::unique_ptr<PlayerSettings> _instance;
  static inline StaticReset _reset{[] { _instance.reset(); }};
};

}  // namespace game
