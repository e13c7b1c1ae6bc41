// What makes sound. The window host implements it over OpenAL; headless runs and tests use NullAudioBackend.
//
// The AudioSource model owns playback state and time; a backend only mirrors it onto voices. `Audio` holds the
// backend in use and the global volume and mute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gd {

struct AudioClip;

using VoiceId = std::uint32_t;  // 0 is no voice
constexpr VoiceId kNoVoice = 0;

struct VoiceSettings {
  float gain = 1;   // the source's volume (times a one-shot's scale), 0 when the source is muted
  float pitch = 1;  // playback speed, 1 = normal
  bool loop = false;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts `clip` from `offsetSeconds`; returns the voice, or kNoVoice when it cannot play.
  virtual VoiceId StartVoice(const AudioClip& clip, const VoiceSettings& settings, float offsetSeconds) = 0;
  virtual void UpdateVoice(VoiceId voice, const VoiceSettings& settings) = 0;
  virtual void PauseVoice(VoiceId voice, bool paused) = 0;
  virtual void StopVoice(VoiceId voice) = 0;
  // The global volume, 0 while muted.
  virtual void SetMasterGain(float gain) = 0;
  // Makes room for `voices` at once and readies what the clips of the library need, so that playing takes
  // nothing from the heap. Audio calls it with the game's count whenever the backend changes.
  virtual void Reserve(std::size_t /*voices*/) {}
};

// Keeps the voices it was asked for, so tests can see what would sound.
class NullAudioBackend : public AudioBackend {
 public:
  struct Voice {
    std::string clip;
    VoiceSettings settings;
    float offset = 0;
    bool paused = false;
  };

  VoiceId StartVoice(const AudioClip& clip, const VoiceSettings& settings, float offsetSeconds) override;
  void UpdateVoice(VoiceId voice, const VoiceSettings& settings) override;
  void PauseVoice(VoiceId voice, bool paused) override;
  void StopVoice(VoiceId voice) override;
  void SetMasterGain(float gain) override { _masterGain = gain; }
  // Room for `voices`, and as many kept names, each with room for the library's longest clip name.
  void Reserve(std::size_t voices) override;

  // In the order they started (ids only grow).
  using Voices = std::vector<std::pair<VoiceId, Voice>>;
  const Voices& voices() const { return _voices; }
  const Voice* voice(VoiceId id) const;
  int started() const { return _started; }
  float masterGain() const { return _masterGain; }

 private:
  Voices::iterator Find(VoiceId id);

  // A list, not a map, and the clip names of stopped voices kept for the next ones: a sound on a pick-up or a tap
  // takes nothing from the heap within the room Reserve made (or once the most voices at once have played).
  static constexpr std::size_t kNameRoom = 32;
  Voices _voices;
  std::vector<std::string> _spareNames;
  VoiceId _next = 1;
  int _started = 0;
  float _masterGain = 1;
};

class Audio {
 public:
  // The backend in use; a built-in NullAudioBackend until SetBackend.
  static AudioBackend& backend();
  // nullptr returns to the built-in null backend. Voices of the previous backend are abandoned, not stopped: set
  // the backend before sounds play, or stop them first. The backend must outlive its use.
  static void SetBackend(AudioBackend* backend);
  // Bumped on every SetBackend, so sources never address a voice of a backend that is gone.
  static std::uint32_t backendGeneration();

  static float volume();
  static void SetVolume(float volume);  // clamped to 0..1
  static bool muted();
  static void SetMuted(bool muted);

  // The most voices the game plays at once (its sound list's length: each source plays one voice). Kept for
  // every later backend, and handed to the one in use now; a smaller count than before changes nothing.
  static void ReserveVoices(std::size_t voices);

  // Null backend, volume 1, not muted: the state a fresh start expects.
  static void Reset();
};

}  // namespace gd
