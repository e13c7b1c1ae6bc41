#include "game/core/Tutorial.h"

#include <string>

#include "game/base/QuillExtensionMethods.h"
#include "game/core/PlayerCharacter.h"
#include "game/racing/ResultPlatformController.h"
#include "game/state/PlayerData.h"
#include "game/ui/MenuManager.h"
#include "game/ui/TutorialView.h"
#include "platform/core/Log.h"

namespace game {

void TutorialStep::Play() const { QuillExtensionMethods::SafeInvoke(_action); }

Tutorial::Tutorial(CameraFollow* cameraFollow, PlayerCharacter* playerCharacter, TutorialView* tutorialView,
                   MenuManager* menuManager)
    : _cameraFollow(cameraFollow),
      _playerCharacter(playerCharacter),
      _tutorialView(tutorialView),
      _menuManager(menuManager) {}

void Tutorial::Init() {
  _tutorialSteps.clear();
  CreateSteps();
}

void Tutorial::AddTutorialStep(int stepNumber, std::function<void()> callback) {
  _tutorialSteps.emplace_back(stepNumber, std::move(callback));
}

void Tutorial::PlayStep(int stepNumber) {
  if (stepNumber < 0 || stepNumber >= static_cast<int>(_tutorialSteps.size())) {
    gd::Log::Error("Tutorial.PlayStep: there is no step " + std::to_string(stepNumber) + "; the steps are 0 to " +
                   std::to_string(static_cast<int>(_tutorialSteps.size()) - 1));
    return;
  }
  _tutorialSteps[static_cast<std::size_t>(stepNumber)].Play();
}

void Tutorial::ShowText(bool show, const char* text) {
  if (!_tutorialView) return;
  if (show)
    _tutorialView->Activate();
  else
    _tutorialView->Deactivate();
  _tutorialView->RevealButton();
  _tutorialView->SetText(text);
}

void Tutorial::CreateSteps() {
  // 0: the goal, over the result platform; the player leaves this view with the showroom's back button.
  AddTutorialStep(0, [this] {
    if (_menuManager) _menuManager->EnterShowroom();
    if (!_tutorialView) return;
    _tutorialView->Activate();
    _tutorialView->HideButton();
    _tutorialView->SetText(kGoalText);
  });
  // 1: back on the start screen.
  AddTutorialStep(1, [this] { ShowText(false, ""); });
  // 2: at the end of the track the runner halts while the car choice is explained.
  AddTutorialStep(2, [this] {
    if (_playerCharacter) {
      _playerCharacter->DeactivateMovement();
      _playerCharacter->DeactivateJoystick();
    }
    ShowText(true, kChooseCarText);
  });
  // 3: OK, walk to a ring.
  AddTutorialStep(3, [this] {
    if (_playerCharacter) {
      _playerCharacter->ActivateMovement();
      _playerCharacter->ActivateJoystick();
    }
    ShowText(false, "");
  });
  // 4: a car was chosen; the race camera follows it while the controls are explained.
  AddTutorialStep(4, [this] {
    QuillExtensionMethods::SafeInvoke(ResultPlatformController::OnRaceTutorialStep);
    ShowText(true, kRaceText);
  });
  // 5: OK, the tutorial is done (saved before the race, so quitting during it does not replay the tutorial).
  AddTutorialStep(5, [this] {
    ShowText(false, "");
    PlayerData& player = PlayerData::Instance();
    player.tutorialCompleted = true;
    player.Save();
    QuillExtensionMethods::SafeInvoke(ResultPlatformController::OnStartRaceEntered);
  });
}

}  // namespace game
