// Plays the game's sounds by name. Stand-in: it remembers the default engine sound and the sounds asked for; the
// sound list, the playback channels and the engine pitch come with the audio work.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"

namespace game {

class AudioManager : public gd::Component {
 public:
  // The scene's manager, or nullptr when the scene has none.
  static AudioManager* Instance();

  void Play(std::string_view name, bool overPlay);
  void Stop(std::string_view name);
  void SetDefaultEngineSound(std::string_view name);
  // The race's engine sound fades out (the finish); the nitrous sound for `duration` seconds. Counted only.
  void VolumeDownEngineSound() { ++_volumeDowns; }
  void ApplyNitrousSound(float duration) { _nitrousDurations.push_back(duration); }

  const std::string& engineSound() const { return _engineSound; }
  const std::vector<std::string>& played() const { return _played; }
  int volumeDowns() const { return _volumeDowns; }
  const std::vector<float>& nitrousDurations() const { return _nitrousDurations; }

 private:
  std::string _engineSound;
  std::vector<std::string> _played;
  int _volumeDowns = 0;
  std::vector<float> _nitrousDurations;
};

}  // namespace game
