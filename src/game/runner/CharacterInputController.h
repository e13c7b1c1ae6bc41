// Turns the touch state into three callbacks once per physics step while the run's input is on.
#pragma once

#include "game/base/Hook.h"
#include "platform/scene/Component.h"

namespace game {

class CharacterInputController : public gd::Component {
 public:
  void Init() { _active = true; }
  void ActivateController() { _active = true; }
  void DeactivateController() { _active = false; }
  bool active() const { return _active; }

  CallbackList<> OnLevelStarted;  // every physics step while active
  CallbackList<> OnTapPressing;   // ... and a finger touches the screen
  CallbackList<> OnTapReleasing;  // ... and no finger does

  void FixedUpdate() override;

 private:
  bool _active = false;
};

}  // namespace game
