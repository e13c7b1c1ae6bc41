#include "game/base/Timer.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "game/base/GameStatics.h"
#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/core/Log.h"

namespace game {

namespace {
// The timer found last, kept while it lives, is active and belongs to the current engine's scene: the game asks
// for it at every deferred call, and a scene search each time is wasted.
struct Found {
  Timer* timer = nullptr;
  std::weak_ptr<const bool> life;
};
Found g_found;
StaticReset g_foundReset{[] { g_found = {}; }};
}  // namespace

Timer& Timer::Instance() {
  gd::Scene& scene = gd::Engine::Current().scene();
  if (g_found.timer && !g_found.life.expired() && &g_found.timer->gameObject()->scene() == &scene &&
      g_found.timer->gameObject()->activeInHierarchy())
    return *g_found.timer;
  Timer* timer = scene.FindObjectOfType<Timer>();
  if (!timer) timer = scene.CreateObject("Timer")->AddComponent<Timer>();
  g_found = {timer, timer->Life()};
  return *timer;
}

void Timer::Awake() { gameObject()->MarkPersistent(); }

gd::RoutineHandle Timer::TimerWait(const gd::Component& owner, float timeInSeconds, std::function<void()> callback) {
  if (callback) callback = owner.Guarded(std::move(callback));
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
