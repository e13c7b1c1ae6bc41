#include "game/services/AudioManager.h"

#include "platform/core/Engine.h"

namespace game {

AudioManager* AudioManager::Instance() {
  if (!gd::Engine::HasCurrent()) return nullptr;
  return gd::Engine::Current().scene().FindObjectOfType<AudioManager>(true);
}

void AudioManager::Play(std::string_view name, bool) {
  // Bounded, so a long run cannot grow it: only the latest sounds matter to a reader.
  if (_played.size() >= 64) _played.erase(_played.begin());
  _played.emplace_back(name);
}

void AudioManager::Stop(std::string_view) {}

void AudioManager::SetDefaultEngineSound(std::string_view name) { _engineSound = name; }

}  // namespace game
