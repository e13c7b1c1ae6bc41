// The six steps that guide a first-time player through one level: the goal of the run over the result platform,
// the start, a halt on the result platform to explain the car choice, the choice, the race controls, and the race
// start. The player character creates one Tutorial after each generation while the tutorial is unfinished and plays
// its steps (StartTutorial, GoTutorialStep, PlayNextTutorialStep); the text and the OK button are the tutorial view's.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace game {

class CameraFollow;
class MenuManager;
class PlayerCharacter;
class TutorialView;

class TutorialStep {
 public:
  TutorialStep(int stepID, std::function<void()> action) : _stepID(stepID), _action(std::move(action)) {}
  void Play() const;
  int stepID() const { return _stepID; }

 private:
  int _stepID;
  std::function<void()> _action;
};

class Tutorial {
 public:
  static constexpr int kLastStep = 5;
  static constexpr const char* kGoalText = "Run and collect car parts to upgrade your car and win the race!";
  static constexpr const char* kChooseCarText = "Move your character to choose your car for the race";
  static constexpr const char* kRaceText = "Shift gear on time and use the nitro to win the race!";

  // The camera follow is kept for the steps' sake; none of them uses it.
  Tutorial(CameraFollow* cameraFollow, PlayerCharacter* playerCharacter, TutorialView* tutorialView,
           MenuManager* menuManager);

  // Creates the step list (steps 0 to 5).
  void Init();
  void AddTutorialStep(int stepNumber, std::function<void()> callback);
  // Plays the step at list index `stepNumber`; outside the list it logs an error and plays nothing.
  void PlayStep(int stepNumber);

  std::size_t StepCount() const { return _tutorialSteps.size(); }

 private:
  void CreateSteps();
  // Shows or hides the view, reveals the OK button and sets the text: what most steps end with.
  void ShowText(bool show, const char* text);

  CameraFollow* _cameraFollow;
  PlayerCharacter* _playerCharacter;
  TutorialView* _tutorialView;
  MenuManager* _menuManager;
  std::vector<TutorialStep> _tutorialSteps;
};

}  // namespace game
