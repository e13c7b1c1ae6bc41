/*
 * Holds three switches in memory and mirrors them to one JSON text in the preferences store. The
 * constructor reads that text when Instance first creates the object; each setter changes its
 * field, then Save rewrites all three together. Loading does not touch the mix, so a stored mute
 * takes effect only once Apply is called.
 */
#include "game/services/PlayerSettings.h"

#include <nlohmann/json.hpp>
#include <string>

#include "game/services/AnalyticEventManager.h"
#include "platform/audio/AudioBackend.h"
#include "platform/core/Log.h"
#include "platform/storage/PreferencesStore.h"

namespace game {

PlayerSettings& PlayerSettings::Instance() {
  if (!_instance) _instance.reset(new PlayerSettings());
  return *_instance;
}

// Without a store (a bare test world) the switches just live in memory.
PlayerSettings::PlayerSettings() : _analytics(_analyticsDefault) {
  if (!gd::PreferencesStore::HasCurrent()) return;
  const std::string text = gd::PreferencesStore::Current().GetString(PREFS_KEY);
  if (text.empty()) return;
  // With exceptions off, broken text yields a discarded value, which fails the is_object tests
  // below.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  const auto sound = j.is_object() ? j.find("sound") : j.end();
  const auto vibration = j.is_object() ? j.find("vibration") : j.end();
  const auto analytics = j.is_object() ? j.find("analytics") : j.end();
  // A missing key is fine and keeps its default, but one wrong type rejects the whole entry before
  // any field is assigned: {"sound": false} loads, {"sound": 0} changes nothing.
  auto ok = [&j](const auto& it) { return it == j.end() || it->is_boolean(); };
  if (!j.is_object() || !ok(sound) || !ok(vibration) || !ok(analytics)) {
    gd::Log::Warning(std::string("Settings under \"") + PREFS_KEY + "\" could not be read (" + text +
                     "); sound and vibration are on, analytics " + (_analytics ? "on" : "off"));
    return;
  }
  if (sound != j.end()) _sound = sound->get<bool>();
  if (vibration != j.end()) _vibration = vibration->get<bool>();
  if (analytics != j.end()) _analytics = analytics->get<bool>();
}

void PlayerSettings::SetSound(bool on) {
  _sound = on;
  // Apply reads _sound, so the field has to be set first.
  Apply();
  Save();
}

void PlayerSettings::SetVibration(bool on) {
  _vibration = on;
  Save();
}

void PlayerSettings::SetAnalytics(bool on) {
  _analytics = on;
  Save();
  if (!on) AnalyticEventManager::Instance().DiscardQueued();
}

void PlayerSettings::Apply() const { gd::Audio::SetMuted(!_sound); }

void PlayerSettings::Save() const {
  if (!gd::PreferencesStore::HasCurrent()) return;
  nlohmann::ordered_json j = {{"sound", _sound}, {"vibration", _vibration}, {"analytics", _analytics}};
  gd::PreferencesStore& store = gd::PreferencesStore::Current();
  store.SetString(PREFS_KEY, j.dump());
  store.Save();  // a failure is logged by the store
}

}  // namespace game
