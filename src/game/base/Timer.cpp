#include "game/base/Timer.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace game {

Timer& Timer::Instance() {
  gd::Scene& scene = gd::Engine::Current().scene();
  if (Timer* timer = scene.FindObjectOfType<Timer>()) return *timer;
  return *scene.CreateObject("Timer")->AddComponent<Timer>();
}

void Timer::Awake() { gameObject()->MarkPersistent(); }

gd::RoutineHandle Timer::TimerWait(float timeInSeconds, std::function<void()> callback) {
  return StartRoutine(WaitForAction(timeInSeconds, std::move(callback)));
}

gd::Routine Timer::WaitForAction(float seconds, std::function<void()> callback) {
  // A wait that is not a number would never end and the call would be lost; run it on the next frame instead.
  if (!std::isfinite(seconds)) {
    gd::Log::Warning("Timer.WaitForAction: the wait " + std::to_string(seconds) +
                     " is not a finite number of seconds; the call runs on the next frame");
    seconds = 0;
  }
  co_await gd::WaitForSeconds{seconds};
  if (callback) callback();
}

}  // namespace game
