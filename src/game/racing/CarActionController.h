// The switch that drives a race car: while active, every physics step calls the car's subscribers (its motion, and
// for the player's car the speed report). Off when added; the car turns it on with the race and off at the finish.
#pragma once

#include <functional>

#include "game/base/Hook.h"
#include "platform/scene/Component.h"

namespace game {

class CarActionController : public gd::Component {
 public:
  void ActivateController() { _active = true; }
  void DeactivateController() { _active = false; }
  bool IsActive() const { return _active; }

  CallbackId SubscribeOnRaceStarted(std::function<void()> callback) { return OnRaceStarted.Add(std::move(callback)); }
  void UnsubscribeOnRaceStarted(CallbackId id) { OnRaceStarted.Remove(id); }

  void FixedUpdate() override;

 private:
  bool _active = false;
  CallbackList<> OnRaceStarted;
};

}  // namespace game
