// Plays the game's sounds by name and shapes the race's engine sound: the pitch follows the shifts, lifts while
// nitrous burns, and the engine fades out at the finish.
//
// Every entry of `sounds` gets its own audio source on the manager's object when the manager is created (Awake).
// The first manager created is the one Instance() returns; a later one does not replace it. The engine pitch of a
// shift arrives through CarBehaviourController::OnChangeEngineSoundPitch, which the instance listens to.
//
// Tweens on the engine channel are never cancelled by later ones: while two run, the later decides the value.
// Names no sound has are ignored by Play and Stop. The engine operations need the engine sound
// (SetDefaultEngineSound); without it they do nothing, with one warning.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/services/Sound.h"
#include "platform/scene/Component.h"

namespace game {

class AudioManager : public gd::Component {
 public:
  // The manager in use, or nullptr when none has been created.
  static AudioManager* Instance();

  // overPlay: start from the beginning even while the sound plays; otherwise only when it does not play.
  void Play(std::string_view name, bool overPlay);
  void Stop(std::string_view name);
  // The sound whose pitch and volume follow the race; a name no sound has leaves none.
  void SetDefaultEngineSound(std::string_view name);
  // The engine channel gets the record's pitch and volume back.
  void ResetEngineSoundPitch();
  // The engine pitch goes to `from` over a quarter of `totalDuration`, then to `to` over the rest.
  void ChangeEngineSoundPitch(float from, float to, float totalDuration);
  // The engine volume fades to 0 over 0.5 s; then "car-engine" stops and the channel is reset.
  void VolumeDownEngineSound();
  // The engine pitch rises by 1 over 0.5 s and, `duration` seconds of game time later, falls back over 0.25 s.
  void ApplyNitrousSound(float duration);

  // The first sound with this name, or nullptr.
  Sound* Find(std::string_view name);
  // The engine sound's name, empty when none is set.
  const std::string& engineSound() const { return _engineSoundName; }
  Sound* engineSoundRecord() const { return _engineSound; }
  // The names Play was asked for, the latest 64, for tests and the developer overlay.
  const std::vector<std::string>& played() const { return _played; }

  void Awake() override;
  void OnDestroy() override;
  ~AudioManager() override;

  std::vector<Sound> sounds;

 private:
  bool EngineReady(const char* what);

  Sound* _engineSound = nullptr;
  std::string _engineSoundName;
  std::vector<std::string> _played;
  std::vector<std::string> _spareNames;  // made with room when the manager wakes, taken by the first plays
  bool _warnedNoEngine = false;
};

}  // namespace game
