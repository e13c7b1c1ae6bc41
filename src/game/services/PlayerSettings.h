// The player's switches: sound, vibration and analytics. Kept in the preferences store under their own key
// ("player_settings", {"sound": true, "vibration": true, "analytics": true}), apart from the player record, so
// switching one never rewrites the record. Sound and vibration are on for a new player; analytics follows the
// default below; an unreadable entry is replaced by the defaults, with a warning.
//
// The sound switch mutes the whole mix (gd::Audio); the vibration switch gates VibrationManager beside the
// configuration's UseVibration; the analytics switch is the player's consent: off, no line is kept, queued or sent,
// and what waits for the collector is thrown away (docs/analytics.md, "Consent").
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
  bool analytics() const { return _analytics; }
  // Each saves at once and takes effect at once.
  void SetSound(bool on);
  void SetVibration(bool on);
  void SetAnalytics(bool on);
  // The analytics switch of a player who never touched it: on, unless the host knows the player asked sites not to
  // track them (the browser's Global Privacy Control or Do Not Track). Set before the first Instance().
  static void SetAnalyticsDefault(bool on) { _analyticsDefault = on; }
  // Puts the sound switch into the mix (the mute of gd::Audio).
  void Apply() const;

 private:
  PlayerSettings();
  void Save() const;

  bool _sound = true;
  bool _vibration = true;
  bool _analytics = true;

  static inline bool _analyticsDefault = true;

  static inline std::unique_ptr<PlayerSettings> _instance;
  static inline StaticReset _reset{[] { _instance.reset(); }};
};

}  // namespace game
