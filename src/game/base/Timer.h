// Deferred calls: run a callback once after some seconds of game time. The calls are timed routines on the
// timer's object, resumed by the frame loop; they cannot be cancelled, but each names its owner, the component
// whose state it touches, and does nothing once that owner is destroyed (any other check is the callback's own,
// when it runs). Even a zero wait runs from the frame loop, never inside TimerWait.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/scene/Component.h"
#include "platform/time/Routine.h"

namespace game {

template <class F>
struct IsStdFunction : std::false_type {};
template <class R, class... A>
struct IsStdFunction<std::function<R(A...)>> : std::true_type {};

class Timer : public gd::Component {
 public:
  // The scene's timer; the first call creates an object named "Timer" for it. Found again only when a timer comes
  // or goes or the one found is switched off.
  static Timer& Instance();

  // Calls `callback` (if not null) once, `timeInSeconds` of game time from now, if `owner` still exists then.
  // The handle may be ignored.
  // The callback is kept as it is in the routine's frame (which comes from the frame pool), not in a
  // std::function: a deferred call on a pick-up or a tap allocates nothing.
  template <class F>
  gd::RoutineHandle TimerWait(const gd::Component& owner, float timeInSeconds, F callback) {
    return StartRoutine(WaitFor(owner.Life(), timeInSeconds, std::move(callback)));
  }
  // The routine a TimerWait starts, built but not started, with no owner to watch.
  gd::Routine WaitForAction(float seconds, std::function<void()> callback);

  void Awake() override;

 private:
  // `seconds`, or 0 with a warning when it is not a finite number (such a wait would never end).
  static float FiniteWait(float seconds);
  template <class F>
  static gd::Routine WaitFor(std::weak_ptr<const bool> life, float seconds, F callback) {
    co_await gd::WaitForSeconds{FiniteWait(seconds)};
    if (life.expired()) co_return;
    if constexpr (!std::is_null_pointer_v<F>) {
      if constexpr (std::is_pointer_v<F> || IsStdFunction<F>::value) {
        if (!callback) co_return;
      }
      callback();
    }
  }
};

}  // namespace game
