// Switches the game's screens: listens to the level channel and, at each event of a level, shows and hides views,
// drives the camera for the showroom overview and, on the end screen's claim, decides whether the level was won
// (next level) or lost (replay), and feeds the leaderboard. Owns the car-chosen hook the result platform raises.
//
// No ad is requested or shown: the claim button continues without one (OnFinishGameWithoutAds). The rewarded path
// (OnFinishGameWithReward, OnRewardedAdReceivedRewardEvent) stays reachable for a build that offers one.
#pragma once

#include <string_view>

#include "game/base/CharacterEventType.h"
#include "game/base/Hook.h"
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

// Ad-unit names.
struct AdUnitIDs {
  static constexpr const char* GAME_FINISH = "game_finish";
};

class MenuManager : public gd::Component {
 public:
  // (base power, additional power, duration); exactly one listener, this manager's, assigned at creation.
  static inline Hook<float, float, float> OnCarSelected;
  // The money a won level's claim adds (the end screen names it).
  static constexpr int WIN_BONUS = 5;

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
  // The ad-mediation client's rewarded-ad notification: ON_FINISH 1 s later, once (the unit is not looked at).
  void OnRewardedAdReceivedRewardEvent(std::string_view adUnitId);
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
  gd::Routine FinishLevelAfterReward();
  void Raise(CharacterEventType eventType);
  void PlayClick();

  CharacterBase* _mainCharacter = nullptr;
  CameraFollow* _cameraFollow = nullptr;
  gd::Vector3 _showroomOffset{0, 20.5f, 7.5f};
  bool OnStartScreen() const;  // the level's phase, as the character keeps it

  // Between a start tap and its ON_START 0.1 s later: further taps on the start screen are not taken.
  bool _startPending = false;
  bool _inShowroom = false;
};

}  // namespace game
