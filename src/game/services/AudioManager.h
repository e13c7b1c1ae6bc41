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

  const std::string& engineSound() const { return _engineSound; }
  const std::vector<std::string>& played() const { return _played; }

 private:
  std::string _engineSound;
  std::vector<std::string> _played;
};

}  // namespace game
