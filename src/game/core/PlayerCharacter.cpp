/*
 * Connects touch input, movement, animation, camera and tutorial to the character's level events.
 * Init subscribes the handlers, and from then on control arrives through events: ON_START begins
 * the run, the trigger at the end platform raises ON_LEVEL_END, ON_RACE hides the runner, and
 * ON_FINISH or ON_RESTART resets it. The end of the race comes in through the static hook
 * OnRaceCar instead. The movement type is the state that the handlers share: LINEER on the track,
 * FREE on the result platform.
 */
#include "game/core/PlayerCharacter.h"

#include <algorithm>
#include <string>

#include "game/base/CallTrace.h"
#include "game/base/Timer.h"
#include "game/camera/CameraFollow.h"
#include "game/core/Tutorial.h"
#include "game/level/EndPlatform.h"
#include "game/runner/CharacterAnimatorController.h"
#include "game/runner/CharacterInputController.h"
#include "game/runner/CharacterModelController.h"
#include "game/runner/CharacterMovementController.h"
#include "game/services/AnalyticEventManager.h"
#include "game/services/AudioManager.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "game/ui/MenuManager.h"
#include "game/ui/StartMenuView.h"
#include "platform/core/Log.h"
#include "platform/input/Joystick.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/WorldText.h"

namespace game {

// [SECTION] start-up

void PlayerCharacter::Init() {
  CharacterBase::Init();

  _characterCamera = gd::Camera::main(gameObject()->scene());
  // Stays null without a main camera or without the component, so the handlers below check it
  // before each call.
  _cameraFollow = _characterCamera ? _characterCamera->GetComponent<CameraFollow>() : nullptr;
  if (!_cameraFollow)
    gd::Log::Warning("PlayerCharacter: the main camera has no CameraFollow; the camera will not follow the runner");

  _characterInputController = gameObject()->AddComponent<CharacterInputController>();
  _characterInputController->Init();
  _characterModelController = GetComponent<CharacterModelController>();
  // Input begins switched off; OnStart turns it on after its wait.
  _characterInputController->DeactivateController();

  // The hooks are static and so shared by all characters. The Empty checks keep a second
  // character, or a second Init, from adding another handler, which would raise the end screen
  // twice for one race.
  if (OnRaceCar.Empty()) OnRaceCar.Add(this, [this] { OnRaceFinish(); });
  if (OnCharacterChanged.Empty()) OnCharacterChanged.Add(this, [this] { ChangeCharacter(); });

  // Applies the saved choice now, since the hook only reports later changes.
  ChangeCharacter();

  // The game:: prefix names the types, because inside this class the plain names mean the members.
  // The handlers below hold copies of these pointers, so they would go on calling the old
  // controllers if the members were replaced later.
  game::CharacterMovementController* movement = CharacterMovementController;
  game::CharacterAnimatorController* animation = CharacterAnimatorController.get();
  _characterInputController->OnLevelStarted.Add([movement] { movement->MoveForward(); });
  _characterInputController->OnTapPressing.Add([movement, animation] {
    movement->Move();
    // On the track OnStart has already set the run animation, so a press changes it only in free
    // walking, where a release returns it to idle.
    if (movement->MovementType() == MovementType::FREE) animation->PerformRunAnimation();
  });
  _characterInputController->OnTapReleasing.Add([movement, animation] {
    movement->ResetRotation();
    if (movement->MovementType() == MovementType::FREE) animation->PerformIdleAnimation();
  });

  LevelData::Instance().Reset();

  CharacterEventManager* events = GetEventManager();
  events->SubscribeEvent(CharacterEventType::ON_START, [this] { OnStart(); });
  events->SubscribeEvent(CharacterEventType::ON_FINISH, [this] { OnFinish(); });
  // Death only switches the input off; the runner is reset when ON_RESTART or ON_FINISH arrives.
  events->SubscribeEvent(CharacterEventType::ON_DEATH, [this] {
    CallTrace::Record("PlayerCharacter.OnDeath");
    _characterInputController->DeactivateController();
  });
  events->SubscribeEvent(CharacterEventType::ON_RESTART, [this] { OnRestart(); });
  events->SubscribeEvent(CharacterEventType::ON_LEVEL_END, [this] { OnLevelEnd(); });
  events->SubscribeEvent(CharacterEventType::ON_RACE, [this] { OnRace(); });
  // ON_FINISH and ON_RESTART now have two handlers each; these second ones only trace and log.
  events->SubscribeEvent(CharacterEventType::ON_FINISH, [this] { OnLevelFinish(); });
  events->SubscribeEvent(CharacterEventType::ON_RESTART, [this] { OnLevelRestart(); });

  if (AudioManager* audio = AudioManager::Instance()) audio->SetDefaultEngineSound("car-engine");
}

// [SECTION] level reactions

void PlayerCharacter::OnStart() {
  CallTrace::Record("PlayerCharacter.OnStart");
  UpdateBalanceText();
  CharacterMovementController->RotationToZero();
  // Undoes the FREE mode set at the end of the previous track. OnTriggerEnter ignores the end
  // platform in any other mode, so without this the new run would have no end.
  CharacterMovementController->ChangeMovementType(MovementType::LINEER);
  if (_cameraFollow) _cameraFollow->ChangeCameraConstraintsOnAxisX(CameraFollowType::BASIC);
  // Speed, input and run animation begin together half a second later, while the mode and camera
  // have already changed. The callback uses this character, which must still exist when it fires.
  Timer::Instance().TimerWait(*this, 0.5f, [this] {
    CharacterMovementController->ResetForwardSpeedToOrigin();
    _characterInputController->ActivateController();
    CharacterAnimatorController->PerformRunAnimation();
  });
  AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_LEVEL_STARTED);
}

// Takes back what the track's end and the race did to the runner. The movement type and the
// forward speed are not touched here; OnStart sets both.
void PlayerCharacter::ResetAfterLevel() {
  // OnRace switched the object off, so it is made active before the rest is reset.
  gameObject()->SetActive(true);
  gd::Tweens::Rotate(*transform(), {0, 0, 0}, 0.01f);
  if (gd::Transform* child = transform()->Find("MainChild")) gd::Tweens::Rotate(*child, {0, 0, 0}, 0.01f);
  LevelData::Instance().Reset();
  _characterInputController->DeactivateController();
  // OnRaceFinish leaves the camera without a target, so the runner is made the target again.
  if (_cameraFollow) _cameraFollow->SetTargetAsPlayer();
  CharacterAnimatorController->PerformIdleAnimation();
}

void PlayerCharacter::OnFinish() {
  CallTrace::Record("PlayerCharacter.OnFinish");
  ResetAfterLevel();
  AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_LEVEL_FINISHED);
}

void PlayerCharacter::OnRestart() {
  CallTrace::Record("PlayerCharacter.OnRestart");
  ResetAfterLevel();
  AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_LEVEL_RESTARTED);
}

void PlayerCharacter::OnLevelFinish() {
  CallTrace::Record("PlayerCharacter.OnLevelFinish");
  gd::Log::Message("OnLevelFinish Called");
}

void PlayerCharacter::OnLevelRestart() {
  CallTrace::Record("PlayerCharacter.OnLevelRestart");
  gd::Log::Message("OnLevelRestart Called");
}

void PlayerCharacter::OnLevelEnd() {
  CallTrace::Record("PlayerCharacter.OnLevelEnd");
  ActivateJoystick();
  CharacterMovementController->ChangeMovementType(MovementType::FREE);
  if (_cameraFollow) {
    _cameraFollow->ChangeCameraConstraintsOnAxisX(CameraFollowType::END);
    _cameraFollow->ChangeOffsetAndRotationAndFOV({0, 12, -3.5f}, {70, 0, 0}, 90);
  }
  // Has to follow ActivateJoystick: step 2 stops the runner and hides the joystick while it
  // explains the car choice, and activating the joystick afterwards would bring it back.
  if (!PlayerData::Instance().tutorialCompleted) GoTutorialStep(2);
  AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_RUN_TRACK_COMPLETED);
}

void PlayerCharacter::OnRace() {
  CallTrace::Record("PlayerCharacter.OnRace");
  HideJoystick();
  // The runner is hidden, not destroyed; the same object is used for the next level.
  gameObject()->SetActive(false);
  _characterInputController->DeactivateController();
}

void PlayerCharacter::OnRaceFinish() {
  // The camera lets go at once and the end screen is asked for two seconds later. The analytics
  // event below does not wait for it.
  if (_cameraFollow) _cameraFollow->SetTarget(nullptr);
  Timer::Instance().TimerWait(*this, 2,
                              [this] { GetEventManager()->InvokeEvent(CharacterEventType::ON_FINISH_SCREEN); });
  AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_RACE_TRACK_COMPLETED);
}

void PlayerCharacter::OnTriggerEnter(gd::Collider* other) {
  // Only a runner on the track ends it: walking freely on the result platform, the runner may step out of the end
  // platform's volume and back in, which is not a second end of the track.
  if (!CharacterMovementController || CharacterMovementController->MovementType() != MovementType::LINEER) return;
  // The component is looked up on the collider's own game object. Handling ON_LEVEL_END sets the
  // mode to FREE, and from then on the check above turns further entries away.
  if (other && other->gameObject()->GetComponent<EndPlatform>())
    GetEventManager()->InvokeEvent(CharacterEventType::ON_LEVEL_END);
}

// [SECTION] balance, gates and models

void PlayerCharacter::UpdateBalanceText() {
  // The text does not follow the balance by itself, so this has to be called after a change.
  if (balanceText) balanceText->text = "$" + std::to_string(LevelData::Instance().Balance());
}

void PlayerCharacter::PushBack() {
  LevelData& level = LevelData::Instance();
  // Counts the refused gates of a level. Starting from 0, the first three refusals push the runner
  // back and raise the counter to 3; the fourth finds 3 and restarts the level.
  if (level.NotEnoughMoneyTimes > 2) {
    // The regenerated level's start screen says why the player is back there.
    if (auto* menus = gameObject()->scene().FindObjectOfType<MenuManager>(true); menus && menus->startMenuView)
      menus->startMenuView->ShowNotice(StartMenuView::REFUSALS_RESTART_NOTICE);
    GetEventManager()->InvokeEvent(CharacterEventType::ON_RESTART);
    return;
  }
  ++level.NotEnoughMoneyTimes;
  CharacterMovementController->PushBack();
}

void PlayerCharacter::ChangeCharacter() {
  if (_characterModelController)
    _characterModelController->SetCharacterModel(PlayerData::Instance().isCharacterChanged);
}

// [SECTION] tutorial hooks and switches

void PlayerCharacter::StartTutorial() {
  ++tutorialStarts;
  MenuManager* menus = gameObject()->scene().FindObjectOfType<MenuManager>(true);
  if (!menus)
    gd::Log::Warning("PlayerCharacter.StartTutorial: the scene has no MenuManager; the tutorial shows nothing");
  // Replaces the tutorial of an earlier generation. A missing camera follow, view or menu manager
  // is passed on as null.
  _tutorial = std::make_shared<Tutorial>(_cameraFollow, this, menus ? menus->tutorialView : nullptr, menus);
  _tutorial->Init();
  std::shared_ptr<Tutorial> tutorial = _tutorial;  // kept alive while its step runs
  tutorial->PlayStep(0);
}

void PlayerCharacter::GoTutorialStep(int stepNumber) {
  // Without a started tutorial the call does nothing and leaves the stored count alone.
  if (!_tutorial) return;
  // If a step led to StartTutorial, _tutorial would be replaced while that step's callback is
  // still running; this copy keeps the old tutorial alive until it returns.
  std::shared_ptr<Tutorial> tutorial = _tutorial;
  tutorial->PlayStep(stepNumber);
  // PlayNextTutorialStep continues from this number: after GoTutorialStep(2) the next call raises
  // the count to 3 and plays step 3.
  PlayerData::Instance().completedTutorialStepCount = stepNumber;
}

void PlayerCharacter::PlayNextTutorialStep() {
  if (!_tutorial) return;
  std::shared_ptr<Tutorial> tutorial = _tutorial;
  // A reference, so the increment changes the player's data directly. The clamp limits only the
  // step that is played: a count of 5 becomes 6 and step 5 plays again.
  int& count = PlayerData::Instance().completedTutorialStepCount;
  ++count;
  tutorial->PlayStep(std::clamp(count, 0, Tutorial::kLastStep));
  if (AudioManager* audio = AudioManager::Instance()) audio->Play("button-click", false);
}

void PlayerCharacter::DeactivateJoystick() {
  if (gd::Joystick* joystick = onScreenJoystick()) joystick->gameObject()->SetActive(false);
}

void PlayerCharacter::ActivateJoystick() {
  if (gd::Joystick* joystick = onScreenJoystick()) joystick->gameObject()->SetActive(true);
}

void PlayerCharacter::DeactivateMovement() {
  _characterInputController->DeactivateController();
  CharacterAnimatorController->PerformIdleAnimation();
}

// Starts no animation: in free walking the next press does that through OnTapPressing.
void PlayerCharacter::ActivateMovement() { _characterInputController->ActivateController(); }

}  // namespace game
