/*
 * Keeps the runner's health, the retry count and the level's phase by listening to the character's
 * own event channel. Init prepares the configuration, the controllers and the joystick, and
 * subscribes the reactions last. From then on events drive the phase, except for CarChosen, which
 * is called directly. A death takes one health point and raises ON_RESTART itself; the restart
 * ends the phase, counts a retry and books a health check one second later.
 */
#include "game/core/CharacterBase.h"

#include "game/base/CallTrace.h"
#include "game/base/Timer.h"
#include "game/runner/CharacterAnimatorController.h"
#include "game/runner/CharacterMovementController.h"
#include "game/state/GameConfig.h"
#include "game/state/PlayerData.h"
#include "platform/core/Log.h"
#include "platform/input/Joystick.h"
#include "platform/math/Vector.h"
#include "platform/render/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

// Defined here, where the animator controller's type is complete: the unique_ptr member needs that
// to destroy it, and the header only declares the class.
CharacterBase::CharacterBase() = default;
CharacterBase::~CharacterBase() = default;

void CharacterBase::Init() {
  GameConfig& config = GameConfig::Instance();
  config.Init();
  PlayerHealth = 3;
  gd::Animator* animator = GetComponent<gd::Animator>();
  if (!_characterEventManager) _characterEventManager = std::make_unique<CharacterEventManager>();
  // The `game::` is needed: inside this class the plain name means the member, which hides the
  // type.
  CharacterAnimatorController = std::make_unique<game::CharacterAnimatorController>(animator);
  CharacterMovementController = gameObject()->AddComponent<game::CharacterMovementController>();

  _onScreenJoystick = gameObject()->scene().FindObjectOfType<gd::Joystick>(true);
  if (_onScreenJoystick) {
    _onScreenJoystick->backgroundVisible = true;
    _onScreenJoystick->gameObject()->SetActive(false);
  } else {
    gd::Log::Warning(
        "CharacterBase: the scene has no on-screen Joystick; walking on the result platform will not "
        "move the character");
  }

  CharacterMovementController->Init(transform(), config.characterForwardSpeed, config.characterSwipeSpeed,
                                    _onScreenJoystick);
  SubscribeEvents();
}

void CharacterBase::SubscribeEvents() {
  CharacterEventManager* events = GetEventManager();
  events->SubscribeEvent(CharacterEventType::ON_START, [this] { OnStart(); });
  events->SubscribeEvent(CharacterEventType::ON_FINISH, [this] { OnFinish(); });
  events->SubscribeEvent(CharacterEventType::ON_DEATH, [this] { OnDeath(); });
  events->SubscribeEvent(CharacterEventType::ON_RESTART, [this] { OnRestart(); });
  events->SubscribeEvent(CharacterEventType::ON_LEVEL_GENERATED, [this] { _phase = LevelPhase::START_SCREEN; });
  events->SubscribeEvent(CharacterEventType::ON_LEVEL_END, [this] { _phase = LevelPhase::PLATFORM; });
  events->SubscribeEvent(CharacterEventType::ON_RACE, [this] { _phase = LevelPhase::RACE; });
  events->SubscribeEvent(CharacterEventType::ON_FINISH_SCREEN, [this] { _phase = LevelPhase::FINISH_SCREEN; });
}

CharacterEventManager* CharacterBase::GetEventManager() {
  if (!_characterEventManager) _characterEventManager = std::make_unique<CharacterEventManager>();
  return _characterEventManager.get();
}

void CharacterBase::HideJoystick() {
  if (_onScreenJoystick) _onScreenJoystick->gameObject()->SetActive(false);
}

void CharacterBase::CarChosen() {
  HideJoystick();
  _phase = LevelPhase::CAR_CHOSEN;
}

void CharacterBase::EndPhase() {
  // Saved before _phase is overwritten, so listeners can still tell what was ended: a death during
  // the run leaves RUN here and LOADING in _phase.
  _endedPhase = _phase;
  _phase = LevelPhase::LOADING;
}

void CharacterBase::OnStart() {
  CallTrace::Record("CharacterBase.OnStart");
  PlayerHealth = 3;
  _phase = LevelPhase::RUN;
}

void CharacterBase::OnFinish() {
  CallTrace::Record("CharacterBase.OnFinish");
  PlayerData::Instance().levelRetry = 0;
  EndPhase();
}

void CharacterBase::OnDeath() {
  CallTrace::Record("CharacterBase.OnDeath");
  // OnStart refills the health to 3, so it takes three deaths with no start between them to bring
  // it to 0.
  --PlayerHealth;
  GetEventManager()->InvokeEvent(CharacterEventType::ON_RESTART);
}

void CharacterBase::OnRestart() {
  CallTrace::Record("CharacterBase.OnRestart");
  EndPhase();
  PlayerData& player = PlayerData::Instance();
  player.levelRetry = gd::mathf::AddSaturated(player.levelRetry, 1);  // a stored 2147483647 must not overflow
  // Deferred calls cannot be cancelled, so the check looks at the health as it is when it runs.
  Timer::Instance().TimerWait(*this, 1, [this] {
    // This restart passes through OnRestart again, which adds another retry and books the next
    // check. It therefore repeats each second while the health stays at 0 or below.
    if (PlayerHealth <= 0) GetEventManager()->InvokeEvent(CharacterEventType::ON_RESTART);
  });
}

}  // namespace game
