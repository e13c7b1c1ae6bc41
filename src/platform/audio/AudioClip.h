// Sound data by name: a length, and the samples when the game made them itself (synthesised sounds). Clips loaded
// from files by a backend may carry no samples here.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace gd {

struct AudioClip {
  AudioClip() = default;
  AudioClip(std::string name_, float duration_) : name(std::move(name_)), duration(duration_) {}

  std::string name;
  float duration = 0;     // seconds at pitch 1
  int frequency = 44100;  // sample frames per second
  int channels = 1;
  std::vector<float> samples;  // interleaved, -1..1

  // A clip whose duration follows from its samples.
  static AudioClip FromSamples(std::string name, std::vector<float> samples, int frequency = 44100, int channels = 1);
};

// Owns every named clip for the life of the program; addresses are stable, so sources keep plain pointers.
class AudioClipLibrary {
 public:
  static AudioClipLibrary& Instance();

  // Adds a clip, or replaces the data of the one with the same name (pointers to it stay valid).
  AudioClip* Add(AudioClip clip);
  AudioClip* Find(std::string_view name);
  std::size_t size() const { return _clips.size(); }
  const std::deque<AudioClip>& clips() const { return _clips; }
  // Forgets every clip; only for a fresh start, when no source points at one.
  void Clear() { _clips.clear(); }

 private:
  std::deque<AudioClip> _clips;
};

}  // namespace gd
