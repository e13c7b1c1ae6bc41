// The player's runner: the concrete character. On top of the base it wires the touch input to the movement, shows
// the level balance over the runner's head, reacts to the level events (run start, end of track, race, reset after
// a level), detects the end of the track, handles failed gate payments and hands the race's end to the end screen.
//
// The tutorial's steps are in Tutorial; this character creates one after each generation while the tutorial is
// unfinished and plays its steps.
#pragma once

#include <memory>

#include "game/base/Hook.h"
#include "game/core/CharacterBase.h"

namespace gd {
class Camera;
class Collider;
class WorldText;
}  // namespace gd

namespace game {

class CameraFollow;
class CharacterInputController;
class CharacterModelController;
class Tutorial;

class PlayerCharacter : public CharacterBase {
 public:
  // Called by the finish trigger when the first car finishes; the first initialised character takes it.
  static inline Hook<> OnRaceCar;
  // Called by the start screen's character toggle after it saved the choice.
  static inline Hook<> OnCharacterChanged;

  void Init() override;

  void OnRaceFinish();
  void ChangeCharacter();
  void UpdateBalanceText();
  void PushBack();  // a gate the player cannot pay for

  void StartTutorial();
  void GoTutorialStep(int stepNumber);
  void PlayNextTutorialStep();

  void DeactivateJoystick();
  void ActivateJoystick();
  void DeactivateMovement();
  void ActivateMovement();

  void OnTriggerEnter(gd::Collider* other) override;

  CharacterInputController* inputController() const { return _characterInputController; }
  CameraFollow* cameraFollow() const { return _cameraFollow; }

  gd::WorldText* balanceText = nullptr;
  int tutorialStarts = 0;  // how often the tutorial was started

 private:
  void OnStart();
  void OnFinish();
  void OnRestart();
  void OnRace();
  void OnLevelEnd();
  void OnLevelFinish();
  void OnLevelRestart();
  void ResetAfterLevel();  // what OnFinish and OnRestart share

  CharacterInputController* _characterInputController = nullptr;
  CharacterModelController* _characterModelController = nullptr;
  gd::Camera* _characterCamera = nullptr;
  CameraFollow* _cameraFollow = nullptr;
  std::shared_ptr<Tutorial> _tutorial;  // the tutorial started after the last generation, if any
};

}  // namespace game
