// A playback channel on a scene object: one clip played, paused and stopped, plus any number of one-shots.
//
// Playback time advances by the frame's unscaled step times the pitch (a paused game still finishes its sounds;
// pitch 2 plays a clip in half the time). A clip that does not loop stops by itself at its end. Disabling the
// source stops it; enabling it plays the clip when `playOnAwake` is set.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/scene/Component.h"

namespace gd {

struct AudioClip;

class AudioSource : public Component {
 public:
  static constexpr float kMaxPitch = 3;

  // Plays the clip from the start (restarting it when it already plays).
  void Play();
  // Stops the clip and every one-shot; time goes back to 0.
  void Stop();
  void Pause();
  void UnPause();
  // Plays `clip` once over whatever else sounds, at volume × volumeScale; the clip and its state are untouched.
  void PlayOneShot(AudioClip* clip, float volumeScale = 1);

  // The clip is playing (not paused, not stopped).
  bool isPlaying() const { return _playing && !_paused; }
  bool isPaused() const { return _playing && _paused; }
  int oneShotCount() const { return static_cast<int>(_oneShots.size()); }
  float time() const { return static_cast<float>(_time); }
  void SetTime(float seconds);  // clamped to the clip's length

  AudioClip* clip() const { return _clip; }
  // A new clip stops what the old one was playing.
  void SetClip(AudioClip* clip);
  float volume() const { return _volume; }
  void SetVolume(float volume);  // clamped to 0..1
  float pitch() const { return _pitch; }
  void SetPitch(float pitch);  // clamped to 0..kMaxPitch
  bool loop() const { return _loop; }
  void SetLoop(bool loop);
  bool mute() const { return _mute; }
  void SetMute(bool mute);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  bool playOnAwake = true;
  // The clip name from content, looked up in the AudioClipLibrary when the source wakes if it was not found
  // while reading.
  std::string clipName;

 private:
  struct OneShot {
    const AudioClip* clip;
    float volumeScale;
    double time;
    VoiceId voice;
  };
  VoiceSettings Settings(float volumeScale = 1) const;
  void PushSettings();
  bool BackendValid() const { return _generation == Audio::backendGeneration(); }
  void StopVoice(VoiceId& voice);
  std::string Name() const;

  AudioClip* _clip = nullptr;
  float _volume = 1;
  float _pitch = 1;
  bool _loop = false;
  bool _mute = false;
  bool _playing = false;
  bool _paused = false;
  double _time = 0;
  VoiceId _voice = kNoVoice;
  std::uint32_t _generation = 0;  // the backend generation our voices belong to
  std::vector<OneShot> _oneShots;
};

}  // namespace gd
