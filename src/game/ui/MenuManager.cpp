/*
 * Turns button presses and level events into screen changes. Most buttons that move the level on
 * do not switch its screens themselves: they raise an event on the character's event manager,
 * often after a timer, and the handlers subscribed in Init then show and hide the views.
 * OnInitialize must therefore come before Init, as it supplies the character that owns that event
 * manager. The showroom is the exception, switched directly and tracked by a flag of its own. A
 * claim changes and saves the player's data at once, while the event that leaves the end screen
 * follows later.
 */
#include "game/ui/MenuManager.h"

#include <string>

#include "game/base/CallTrace.h"
#include "game/base/Timer.h"
#include "game/camera/CameraFollow.h"
#include "game/core/CharacterBase.h"
#include "game/core/PlayerCharacter.h"
#include "game/racing/CarSelectionMenu.h"
#include "game/racing/RaceMenuView.h"
#include "game/services/AnalyticEventManager.h"
#include "game/services/AudioManager.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "game/ui/ConstantMenuView.h"
#include "game/ui/EndMenuView.h"
#include "game/ui/HighscoreTable.h"
#include "game/ui/ShowroomView.h"
#include "game/ui/SplashView.h"
#include "game/ui/StartMenuView.h"
#include "game/ui/TutorialView.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

// [SECTION] start-up

void MenuManager::Awake() {
  // Without a main camera the pointer stays null, and the showroom opens and closes without any
  // camera moves.
  if (gd::Camera* camera = gd::Camera::main(gameObject()->scene()))
    _cameraFollow = camera->GetComponent<CameraFollow>();
  // The hook is static and outlives a manager. Clearing it drops the listener of an earlier one,
  // whose captured pointer would no longer be valid.
  OnCarSelected.Clear();
  OnCarSelected.Add(this, [this](float base, float additional, float duration) {
    OnCarSelectedCallback(base, additional, duration);
  });
  if (splashView) splashView->Activate();
}

void MenuManager::OnInitialize(CharacterBase* characterBase) { _mainCharacter = characterBase; }

void MenuManager::Init() {
  // The header is filled before the character is checked, so its texts are right even when the
  // subscriptions below cannot be made.
  if (constantMenuView) {
    constantMenuView->UpdateLevelText();
    constantMenuView->UpdateMoneyText();
  }
  if (!_mainCharacter) {
    gd::Log::Error("MenuManager: Init before OnInitialize handed over the character; the menus will not react");
    return;
  }
  CharacterEventManager* events = _mainCharacter->GetEventManager();
  events->SubscribeEvent(CharacterEventType::ON_START, [this] { OnStart(); });
  events->SubscribeEvent(CharacterEventType::ON_FINISH, [this] { OnFinish(); });
  events->SubscribeEvent(CharacterEventType::ON_FINISH_SCREEN, [this] { OnFinishScreen(); });
  events->SubscribeEvent(CharacterEventType::ON_RESTART, [this] { OnRestart(); });
  events->SubscribeEvent(CharacterEventType::ON_RACE, [this] { OnRace(); });
}

// The character is looked up when the event is raised, not when a timer was started; with none,
// nothing happens.
void MenuManager::Raise(CharacterEventType eventType) {
  if (_mainCharacter) _mainCharacter->GetEventManager()->InvokeEvent(eventType);
}

void MenuManager::PlayClick() {
  if (AudioManager* audio = AudioManager::Instance()) audio->Play("button-click", false);
}

// [SECTION] buttons

bool MenuManager::OnStartScreen() const {
  // Having no character counts as the start screen, so the showroom can still be opened; a start
  // then ends in Raise, which does nothing.
  return !_mainCharacter || _mainCharacter->Phase() == LevelPhase::START_SCREEN;
}

// A tap is taken once: a second START, or CARS, in the 0.1 s before ON_START would start the level twice or open
// the showroom over the running level (and its BACK would bring the start screen back over it). Both belong to the
// start screen: a press in any other phase (a key's, say) does nothing.
void MenuManager::StartLevel() {
  if (_startPending || !OnStartScreen()) return;
  _startPending = true;
  Timer::Instance().TimerWait(*this, 0.1f, [this] {
    // Lowered before the event goes out, so the handlers of ON_START already run with no start
    // pending.
    _startPending = false;
    Raise(CharacterEventType::ON_START);
  });
}

void MenuManager::EnterShowroom() {
  if (_startPending || !OnStartScreen()) return;
  // Besides allowing ExitShowroom, this flag keeps OnRestart from showing the start screen over
  // the showroom.
  _inShowroom = true;
  if (startMenuView) startMenuView->Out();
  if (constantMenuView) constantMenuView->gameObject()->SetActive(false);
  // The browser first: its own camera move is overridden by the overview's below.
  if (showroomView) showroomView->In();
  if (_cameraFollow) {
    // The follow target is dropped first, so that following the player does not compete with the
    // move. The camera then rises 20.5 above the parking lot, pitched 90 degrees to look down on
    // it, with a wider field of view.
    _cameraFollow->SetTarget(nullptr);
    _cameraFollow->MoveTo(LevelData::Instance().parkingLotAreaPosition + _showroomOffset, 1);
    _cameraFollow->RotateTo({90, 0, 0}, 1);
    _cameraFollow->ChangeFOV(90, 1);
  }
  if (goBackButton) goBackButton->SetActive(true);
  PlayClick();
}

void MenuManager::ExitShowroom() {
  // Without this check a stray BACK would bring up the start screen in the middle of a level.
  if (!_inShowroom) return;
  _inShowroom = false;
  if (showroomView) showroomView->Out();
  if (_cameraFollow) {
    // Undoes what EnterShowroom set: the player is followed again and the field of view returns
    // from 90 to 60.
    _cameraFollow->SetTargetAsPlayer();
    _cameraFollow->ChangeFOV(60, 1);
  }
  if (goBackButton) goBackButton->SetActive(false);
  if (constantMenuView) constantMenuView->gameObject()->SetActive(true);
  if (startMenuView) startMenuView->In();
  // Until the tutorial is completed, leaving the showroom also leads the player to its step 1.
  if (!PlayerData::Instance().tutorialCompleted)
    if (auto* character = gameObject()->scene().FindObjectOfType<PlayerCharacter>()) character->GoTutorialStep(1);
  PlayClick();
}

void MenuManager::NextShowroomCar() {
  if (showroomView) showroomView->Next();
}

void MenuManager::PreviousShowroomCar() {
  if (showroomView) showroomView->Previous();
}

void MenuManager::OnFinishGameWithoutAds() {
  if (HighscoreTable* board = HighscoreTable::Instance()) board->Deactivate();
  if (endMenuView) {
    // Disabled before anything else is claimed: a second press within the next 2 s would raise the
    // level and pay the bonus again.
    endMenuView->MakeButtonsUninteractable();
    endMenuView->CoverScreen({3000, 3000}, 1);
  }
  if (LevelData::Instance().IsLevelCompleted) {
    // Level and bonus are stored before the wait, so closing the game during the transition does
    // not lose them. It also means the header shows the new values when OnFinish refreshes it. The
    // 2 s match the delay before CoverScreen starts to grow the cover.
    ProcessPlayerData();
    AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_LEVEL_SUCCEED);
    Timer::Instance().TimerWait(*this, 2, [this] { Raise(CharacterEventType::ON_FINISH); });
  } else {
    // The money and keys picked up in a lost level stay the player's (the replay starts from them): keep them on
    // disk too, not only until the next won claim.
    PlayerData::Instance().Save();
    AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_LEVEL_FAILED);
    Timer::Instance().TimerWait(*this, 2, [this] { Raise(CharacterEventType::ON_RESTART); });
  }
}

void MenuManager::OnFinishGameWithReward() { Raise(CharacterEventType::ON_FINISH); }

void MenuManager::OnRewardedAdReceivedRewardEvent(std::string_view /*adUnitId*/) {
  StartRoutine(FinishLevelAfterReward());
}

gd::Routine MenuManager::FinishLevelAfterReward() {
  co_await gd::WaitForSeconds{1};
  Raise(CharacterEventType::ON_FINISH);
}

// Saving comes last, so the new level and the bonus reach the disk in one write. A player with 120
// money leaves with 125.
void MenuManager::ProcessPlayerData() {
  PlayerData& player = PlayerData::Instance();
  player.IncreaseLevel();
  player.AddMoney(WIN_BONUS);
  AnalyticEventManager::Instance().MoneyEarned("win_bonus", WIN_BONUS);
  player.Save();
}

void MenuManager::PlayNextTutorialStep() {
  // The button is disabled before the step runs, so a quick second tap does not skip a step, and a
  // change the step itself makes to the button comes later.
  if (tutorialView) tutorialView->ChangeButtonInteractable(false);
  if (auto* character = gameObject()->scene().FindObjectOfType<PlayerCharacter>()) character->PlayNextTutorialStep();
  PlayClick();
}

// [SECTION] level reactions

void MenuManager::OnStart() {
  CallTrace::Record("MenuManager.OnStart");
  if (carSelectionMenu) carSelectionMenu->Out();
  if (startMenuView) startMenuView->Out();
  if (constantMenuView) constantMenuView->UpdateEverything();
}

void MenuManager::OnRace() {
  CallTrace::Record("MenuManager.OnRace");
  if (raceMenuView) {
    raceMenuView->In();
    raceMenuView->StartCountDown(3, 1);
  }
}

void MenuManager::OnFinishScreen() {
  CallTrace::Record("MenuManager.OnFinishScreen");
  if (raceMenuView) raceMenuView->Out();
  if (endMenuView) endMenuView->In();
  PlayerData& player = PlayerData::Instance();
  // The score grows by a quarter of the level's balance, and the cast drops the fraction: a
  // balance of 130 gives 32.5 and adds 32.
  player.IncreaseScore(static_cast<int>(static_cast<float>(LevelData::Instance().LevelBalance()) * 0.25f));
  gd::Log::Message("Updating User Score: " + std::to_string(player.score));
  if (HighscoreTable* board = HighscoreTable::Instance()) {
    // The order matters: the sort needs the new score, and FocusOnUser reads the player's position
    // at the call, before its 1 s wait. Sorting later would scroll to the old rank.
    board->UpdateUserEntry(player.score);
    board->StartOrdering();
    board->Activate();
    board->FocusOnUser(1);
  }
}

void MenuManager::OnFinish() {
  CallTrace::Record("MenuManager.OnFinish");
  if (startMenuView) startMenuView->In();
  if (raceMenuView) raceMenuView->Out();
  if (endMenuView) endMenuView->Out();
  if (constantMenuView) {
    constantMenuView->MovePowerPanelToHeader();
    // Runs after ProcessPlayerData on a won claim, so the header picks up the new level and money
    // here.
    constantMenuView->UpdateEverything();
  }
}

void MenuManager::OnRestart() {
  CallTrace::Record("MenuManager.OnRestart");
  // A first-time player's replay opens on the tutorial's overview (generation ran before us): the start screen
  // waits for its BACK, as on the first start.
  if (startMenuView && !_inShowroom) startMenuView->In();
  if (constantMenuView) constantMenuView->UpdateLevelText();
  if (raceMenuView) raceMenuView->Out();
  if (endMenuView) endMenuView->Out();
  if (constantMenuView) constantMenuView->MovePowerPanelToHeader();
}

void MenuManager::OnCarSelectedCallback(float basePower, float additionalPower, float duration) {
  if (carSelectionMenu) {
    carSelectionMenu->gameObject()->SetActive(true);
    carSelectionMenu->In();
  }
  if (constantMenuView) constantMenuView->MovePowerPanelToCenter();
  Timer::Instance().TimerWait(*this, 0.3f, [this, basePower, additionalPower, duration] {
    if (AudioManager* audio = AudioManager::Instance()) audio->Play("empower", false);
    if (carSelectionMenu) carSelectionMenu->StartEqualizing(basePower, additionalPower, duration);
  });
  Timer::Instance().TimerWait(*this, duration + 1.1f, [this] {
    if (carSelectionMenu) carSelectionMenu->Out();
    if (constantMenuView) constantMenuView->MovePowerPanelToOutOfTheView();
    Timer::Instance().TimerWait(*this, 0.3f, [this] {
      // Switched off 0.3 s after Out, which leaves the menu time to move away; doing it at once
      // would cut that short.
      if (carSelectionMenu) carSelectionMenu->gameObject()->SetActive(false);
    });
  });
}

}  // namespace game
