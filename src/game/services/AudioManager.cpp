#include "game/services/AudioManager.h"

#include "game/base/GameStatics.h"
#include "game/base/Timer.h"
#include "game/racing/CarBehaviourController.h"
#include "game/services/PlayerSettings.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTweens.h"
#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TweenManager.h"

namespace game {

namespace {
// The sound log keeps the latest sounds, each text with room for the longest sound name, so that no play (the
// first 64 included) takes from the heap.
constexpr std::size_t kPlayedKept = 64, kNameRoom = 48;
AudioManager* g_instance = nullptr;
StaticReset g_reset{[] { g_instance = nullptr; }};
}  // namespace

AudioManager* AudioManager::Instance() { return g_instance; }

// [SECTION] life cycle

void AudioManager::Awake() {
  if (!g_instance) {
    g_instance = this;
    PlayerSettings::Instance().Apply();  // the player's sound switch, from the last session
    CarBehaviourController::OnChangeEngineSoundPitch.Add(
        this, [this](float from, float to, float duration) { ChangeEngineSoundPitch(from, to, duration); });
  }
  if (_played.empty() && _spareNames.empty()) {
    _played.reserve(kPlayedKept);
    _spareNames.resize(kPlayedKept);
    for (std::string& name : _spareNames) name.reserve(kNameRoom);
  }
  for (Sound& sound : sounds) {
    gd::AudioSource* source = gameObject()->AddComponent<gd::AudioSource>();
    source->playOnAwake = false;
    source->SetClip(sound.Clip);
    source->SetVolume(sound.Volume);
    source->SetPitch(sound.Pitch);
    source->SetLoop(sound.Loop);
    sound.Source = source;
  }
  // Each sound plays on its own source, one voice at a time: the list's length is the most voices at once.
  gd::Audio::ReserveVoices(sounds.size());
}

void AudioManager::OnDestroy() {
  // A manager that never became the instance registered no listener, so it has nothing to undo.
  if (g_instance != this) return;
  g_instance = nullptr;
  CarBehaviourController::OnChangeEngineSoundPitch.RemoveAll(this);
}

// Scene teardown runs no callbacks, so the instance is forgotten here too.
AudioManager::~AudioManager() {
  if (g_instance == this) {
    g_instance = nullptr;
    CarBehaviourController::OnChangeEngineSoundPitch.RemoveAll(this);
  }
}

// [SECTION] playing by name

Sound* AudioManager::Find(std::string_view name) {
  for (Sound& sound : sounds)
    if (sound.Name == name) return &sound;
  return nullptr;
}

void AudioManager::Play(std::string_view name, bool overPlay) {
  // Bounded, so a long run cannot grow it: only the latest sounds matter to a reader.
  // The oldest entry's text is reused for the newest.
  if (_played.size() >= kPlayedKept) {
    std::string reused = std::move(_played.front());
    _played.erase(_played.begin());
    reused.assign(name);
    _played.push_back(std::move(reused));
  } else if (!_spareNames.empty()) {
    _played.push_back(std::move(_spareNames.back()));
    _spareNames.pop_back();
    _played.back().assign(name);
  } else {
    _played.emplace_back(name);
  }

  Sound* sound = Find(name);
  if (!sound || !sound->Source) return;
  if (overPlay || !sound->Source->isPlaying()) sound->Source->Play();
}

void AudioManager::Stop(std::string_view name) {
  Sound* sound = Find(name);
  if (sound && sound->Source) sound->Source->Stop();
}

// [SECTION] the engine sound

void AudioManager::SetDefaultEngineSound(std::string_view name) {
  // Points into `sounds`, so adding or removing entries afterwards can leave it dangling; pick the
  // engine sound once the list is final.
  _engineSound = Find(name);
  _engineSoundName = _engineSound ? std::string(name) : std::string();
}

// The warning flag is shared by the engine operations and never cleared, so only the first failing
// call is logged, under its own name.
bool AudioManager::EngineReady(const char* what) {
  if (_engineSound && _engineSound->Source) return true;
  if (!_warnedNoEngine) {
    _warnedNoEngine = true;
    gd::Log::Warning(std::string("AudioManager: ") + what +
                     " without an engine sound; call SetDefaultEngineSound with a name from the sound list "
                     "(the engine sound stays as it is)");
  }
  return false;
}

void AudioManager::ResetEngineSoundPitch() {
  if (!EngineReady("ResetEngineSoundPitch")) return;
  _engineSound->Source->SetPitch(_engineSound->Pitch);
  _engineSound->Source->SetVolume(_engineSound->Volume);
}

void AudioManager::ChangeEngineSoundPitch(float from, float to, float totalDuration) {
  if (!EngineReady("ChangeEngineSoundPitch")) return;
  gd::AudioSource* source = _engineSound->Source;
  gd::CurrentTweens()
      .NewSequence()
      .Append(gd::Tweens::Pitch(source, from, totalDuration * 0.25f))
      .Append(gd::Tweens::Pitch(source, to, totalDuration * 0.75f));
}

void AudioManager::VolumeDownEngineSound() {
  if (!EngineReady("VolumeDownEngineSound")) return;
  gd::AudioSource* source = _engineSound->Source;
  // The reset has to follow the fade: without it the channel would stay at volume 0 and the next
  // start would be silent. Stopping first keeps the restored volume from being heard.
  gd::Tweens::Volume(source, 0, 0.5f).OnComplete([this] {
    Stop("car-engine");
    ResetEngineSoundPitch();
  });
}

void AudioManager::ApplyNitrousSound(float duration) {
  if (!EngineReady("ApplyNitrousSound")) return;
  gd::AudioSource* source = _engineSound->Source;
  float pitch = source->pitch();
  gd::Tweens::Pitch(source, pitch + 1, 0.5f);
  Timer::Instance().TimerWait(*source, duration, [source, pitch] { gd::Tweens::Pitch(source, pitch, 0.25f); });
}

}  // namespace game
