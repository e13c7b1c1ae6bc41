/*
 * Models playback in its own fields and mirrors it onto backend voices: a main voice for the clip
 * and one for each one-shot. Time advances in Update, not in the backend, so clips end on schedule
 * even when no voice could be started. Voice ids count only while the stored generation matches
 * the current backend; otherwise calls to it are skipped. Setters change the field first and then
 * push the result to the live voices.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace gd {

std::string AudioSource::Name() const { return gameObject() ? gameObject()->name() : std::string("?"); }

VoiceSettings AudioSource::Settings(float volumeScale) const {
  return {_mute ? 0.0f : _volume * volumeScale, _pitch, _loop};
}

void AudioSource::PushSettings() {
  if (!BackendValid()) return;
  AudioBackend& backend = Audio::backend();
  if (_voice != kNoVoice) backend.UpdateVoice(_voice, Settings());
  // One-shots keep their own volume scale and never loop, whatever the source's loop flag says.
  for (OneShot& shot : _oneShots)
    if (shot.voice != kNoVoice) backend.UpdateVoice(shot.voice, {Settings(shot.volumeScale).gain, _pitch, false});
}

void AudioSource::StopVoice(VoiceId& voice) {
  if (voice != kNoVoice && BackendValid()) Audio::backend().StopVoice(voice);
  // Cleared through the reference even when the backend has changed, so the stale id is not used
  // again.
  voice = kNoVoice;
}

void AudioSource::Play() {
  if (!_clip) {
    Log::Warning("AudioSource on \"" + Name() + "\": Play with no clip; nothing plays");
    return;
  }
  // Must come before the generation is updated: an id from an earlier backend would then pass as
  // valid and could stop a stranger's voice.
  StopVoice(_voice);
  _generation = Audio::backendGeneration();
  _playing = true;
  _paused = false;
  _time = 0;
  _voice = Audio::backend().StartVoice(*_clip, Settings(), 0);
}

// Ends the one-shots too, and rewinds, so a later Play starts from 0.
void AudioSource::Stop() {
  StopVoice(_voice);
  for (OneShot& shot : _oneShots) StopVoice(shot.voice);
  _oneShots.clear();
  _playing = false;
  _paused = false;
  _time = 0;
}

void AudioSource::Pause() {
  if (!_playing || _paused) return;
  _paused = true;
  if (_voice != kNoVoice && BackendValid()) Audio::backend().PauseVoice(_voice, true);
}

void AudioSource::UnPause() {
  if (!_playing || !_paused) return;
  _paused = false;
  if (_voice != kNoVoice && BackendValid()) Audio::backend().PauseVoice(_voice, false);
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
  if (!clip) {
    Log::Warning("AudioSource on \"" + Name() + "\": PlayOneShot with no clip; nothing plays");
    return;
  }
  // Only the lower end is limited; a scale above 1 makes the shot louder than the source's volume.
  volumeScale = std::max(volumeScale, 0.0f);
  if (!BackendValid()) {
    // Voices of an abandoned backend are gone; start afresh on the current one.
    if (_voice != kNoVoice) _voice = kNoVoice;
    // The entries stay and run out their time silently; only their voices are forgotten.
    for (OneShot& shot : _oneShots) shot.voice = kNoVoice;
    _generation = Audio::backendGeneration();
  }
  VoiceSettings s{Settings(volumeScale).gain, _pitch, false};
  _oneShots.push_back({clip, volumeScale, 0.0, Audio::backend().StartVoice(*clip, s, 0)});
}

void AudioSource::SetTime(float seconds) {
  float length = _clip ? _clip->duration : 0.0f;
  // Without a clip the length is 0, so the time becomes 0.
  _time = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(length));
  if (_playing && _voice != kNoVoice && BackendValid()) {
    // Backends seek by restarting the voice at the offset.
    Audio::backend().StopVoice(_voice);
    _voice = Audio::backend().StartVoice(*_clip, Settings(), static_cast<float>(_time));
    // The restarted voice begins running, so a paused source has to pause it again.
    if (_paused) Audio::backend().PauseVoice(_voice, true);
  }
}

void AudioSource::SetClip(AudioClip* clip) {
  if (clip == _clip) return;
  // A paused source still counts as playing, so it is stopped as well. Stopping also cuts off its
  // one-shots.
  if (_playing) Stop();
  _clip = clip;
}

void AudioSource::SetVolume(float volume) {
  _volume = std::clamp(volume, 0.0f, 1.0f);
  PushSettings();
}

void AudioSource::SetPitch(float pitch) {
  // Pitch 0 is allowed and freezes the clock in Update, so nothing reaches its end.
  _pitch = std::clamp(pitch, 0.0f, kMaxPitch);
  PushSettings();
}

void AudioSource::SetLoop(bool loop) {
  _loop = loop;
  PushSettings();
}

void AudioSource::SetMute(bool mute) {
  _mute = mute;
  PushSettings();
}

void AudioSource::Awake() {
  // A clip that is already assigned wins over the name.
  if (_clip || clipName.empty()) return;
  _clip = AudioClipLibrary::Instance().Find(clipName);
  if (!_clip) Log::Warning("AudioSource on \"" + Name() + "\": no clip named \"" + clipName + "\"; it stays silent");
}

void AudioSource::OnEnable() {
  if (playOnAwake && _clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Update() {
  // Unscaled time keeps sounds running while the game is paused. At pitch 2, a frame of 0.02 s
  // advances the clip by 0.04 s.
  double step = static_cast<double>(CurrentTime().unscaledDeltaTime) * _pitch;

  for (OneShot& shot : _oneShots) {
    shot.time += step;
    // Voices are stopped here first, since erasing an entry would lose its id. One-shots run on
    // even when the main clip is paused.
    if (shot.time >= shot.clip->duration) StopVoice(shot.voice);
  }
  std::erase_if(_oneShots, [](const OneShot& s) { return s.time >= s.clip->duration; });

  if (!_playing || _paused || !_clip) return;
  _time += step;
  double length = _clip->duration;
  if (_time < length) return;
  if (_loop && length > 0) {
    // Keeps the overshoot: 2.05 s into a 2 s clip becomes 0.05 s. The voice is left alone, as it
    // was started with the loop flag.
    _time = std::fmod(_time, length);
  } else if (!_loop) {
    StopVoice(_voice);
    _playing = false;
    _time = 0;
  }
}

}  // namespace gd
