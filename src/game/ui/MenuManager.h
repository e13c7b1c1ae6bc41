// Switches the game's screens: listens to the level channel and, at each event of a level, shows and hides views,
// drives the camera for the showroom overview and, on the end screen's claim, decides whether the level was won
// (next level) or lost (replay). Owns the car-chosen hook the result platform raises.
//
// The leaderboard is not wired yet: its view is still to come.
#pragma once

#include "game/core/CharacterEventType.h"
#include "game/core/Hook.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {
class GameObject;
}

namespace game {

class CameraFollow;
class CarSelectionMenu;
class CharacterBase;
class ConstantMenuView;
class EndMenuView;
class RaceMenuView;
class ShowroomView;
class SplashView;
class StartMenuView;
class TutorialView;

class MenuManager : public gd::Component {
 public:
  // (base power, additional power, duration); exactly one listener, this manager's, assigned at creation.
  static inline Hook<float, float, float> OnCarSelected;

  void OnInitialize(CharacterBase* characterBase);
  // Fills the header's texts and subscribes to the level channel.
  void Init();

  void StartLevel();  // ON_START 0.1 s later
  void EnterShowroom();
  void ExitShowroom();
  void NextShowroomCar();
  void PreviousShowroomCar();
  void OnFinishGameWithoutAds();  // the claim: next level when won, replay when lost, 2 s later
  void OnFinishGameWithReward();  // ON_FINISH at once
  void PlayNextTutorialStep();

  void Awake() override;

  SplashView* splashView = nullptr;
  StartMenuView* startMenuView = nullptr;
  EndMenuView* endMenuView = nullptr;
  ConstantMenuView* constantMenuView = nullptr;
  RaceMenuView* raceMenuView = nullptr;
  CarSelectionMenu* carSelectionMenu = nullptr;
  ShowroomView* showroomView = nullptr;
  TutorialView* tutorialView = nullptr;
  gd::GameObject* goBackButton = nullptr;

 private:
  void OnStart();
  void OnFinish();
  void OnRestart();
  void OnRace();
  void OnFinishScreen();
  void OnCarSelectedCallback(float basePower, float additionalPower, float duration);
  void ProcessPlayerData();
  void Raise(CharacterEventType eventType);
  void PlayClick();

  CharacterBase* _mainCharacter = nullptr;
  CameraFollow* _cameraFollow = nullptr;
  gd::Vector3 _showroomOffset{0, 20.5f, 7.5f};
};

}  // namespace game
