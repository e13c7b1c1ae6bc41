// Deferred calls: run a callback once after some seconds of game time. The calls are timed routines on the
// timer's object, resumed by the frame loop; they cannot be cancelled, but each names its owner, the component
// whose state it touches, and does nothing once that owner is destroyed (any other check is the callback's own,
// when it runs). Even a zero wait runs from the frame loop, never inside TimerWait.
#pragma once

#include <functional>

#include "platform/scene/Component.h"
#include "platform/time/Routine.h"

namespace game {

class Timer : public gd::Component {
 public:
  // The scene's timer; the first call creates an object named "Timer" for it. Found again only when a timer comes
  // or goes or the one found is switched off.
  static Timer& Instance();

  // Calls `callback` (if not null) once, `timeInSeconds` of game time from now, if `owner` still exists then.
  // The handle may be ignored.
  gd::RoutineHandle TimerWait(const gd::Component& owner, float timeInSeconds, std::function<void()> callback);
  // The routine TimerWait starts, built but not started.
  gd::Routine WaitForAction(float seconds, std::function<void()> callback);

  void Awake() override;
};

}  // namespace game
