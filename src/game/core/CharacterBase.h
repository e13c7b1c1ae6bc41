// The runner's base: the owner of the level event channel, which every other part reaches through
// GetEventManager. Init builds the channel, the movement and animation controllers and finds the on-screen
// joystick; the base reactions keep the character's health, the player record's retry count and the level's phase.
#pragma once

#include <memory>

#include "game/base/CharacterEventManager.h"
#include "game/base/LevelPhase.h"
#include "platform/scene/Component.h"

namespace gd {
class Joystick;
}

namespace game {

// Declared only: a user of the channel need not climb to the runner's controllers.
class CharacterAnimatorController;
class CharacterMovementController;

class CharacterBase : public gd::Component {
 public:
  CharacterBase();
  ~CharacterBase() override;
  // Called once by the start-up sequence.
  virtual void Init();
  void SubscribeEvents();
  // The channel. Init creates it; a caller that comes earlier (a test, a tool) gets it made at once, and Init
  // then keeps it, so no subscription is lost.
  CharacterEventManager* GetEventManager();
  void HideJoystick();
  // The result platform's word that a ring was paid for.
  void CarChosen();

  // The level's phase, set by the base reactions before any other listener hears the event.
  LevelPhase Phase() const { return _phase; }
  // The phase the latest ON_FINISH or ON_RESTART ended: the finish screen for a claimed level, the run (or the
  // start screen, for the health check's second restart) when a level begins again.
  LevelPhase EndedPhase() const { return _endedPhase; }

  int PlayerHealth = 0;
  game::CharacterMovementController* CharacterMovementController = nullptr;
  std::unique_ptr<game::CharacterAnimatorController> CharacterAnimatorController;

 protected:
  gd::Joystick* onScreenJoystick() const { return _onScreenJoystick; }

 private:
  void OnStart();
  void OnFinish();
  void OnDeath();
  void OnRestart();
  void EndPhase();  // ON_FINISH and ON_RESTART: generation runs next, inside the same raise

  std::unique_ptr<CharacterEventManager> _characterEventManager;
  gd::Joystick* _onScreenJoystick = nullptr;
  LevelPhase _phase = LevelPhase::LOADING;
  LevelPhase _endedPhase = LevelPhase::LOADING;
};

}  // namespace game
