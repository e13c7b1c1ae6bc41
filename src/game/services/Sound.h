// One authored sound of the AudioManager: the name it is played by, its clip and playback values, and the channel
// made for it when the manager is created.
#pragma once

#include <string>

namespace gd {
struct AudioClip;
class AudioSource;
}  // namespace gd

namespace game {

struct Sound {
  std::string Name;               // compared exactly
  gd::AudioClip* Clip = nullptr;  // nullptr: the sound stays silent
  float Volume = 1;               // 0..1
  float Pitch = 1;                // 1 = normal
  bool Loop = false;
  gd::AudioSource* Source = nullptr;  // made at creation
};

}  // namespace game
