#include "game/base/Timer.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "game/base/GameStatics.h"
#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

namespace {
bool IsTimer(const gd::Component& c) { return dynamic_cast<const Timer*>(&c) != nullptr; }
}  // namespace

Timer& Timer::Instance() {
  // Every collected pick-up asks for the timer: searching a level's thousands of components each time cost more
  // than the deferred call. Scene versions are never reused, so the cache cannot outlive its scene unnoticed.
  static Timer* cached = nullptr;
  static std::uint64_t cachedAt = 0;
  gd::Scene& scene = gd::CurrentScene();
  scene.Watch(IsTimer);
  if (cached && cachedAt == scene.watchedVersion() && cached->isActiveAndEnabled()) return *cached;
  Timer* timer = scene.FindObjectOfType<Timer>();
  if (!timer) timer = scene.CreateObject("Timer")->AddComponent<Timer>();
  cached = timer;
  cachedAt = scene.watchedVersion();
  return *timer;
}

void Timer::Awake() { gameObject()->MarkPersistent(); }

float Timer::FiniteWait(float seconds) {
  if (std::isfinite(seconds)) return seconds;
  gd::Log::Warning("Timer.WaitForAction: the wait " + std::to_string(seconds) +
                   " is not a finite number of seconds; the call runs on the next frame");
  return 0;
}

gd::Routine Timer::WaitForAction(float seconds, std::function<void()> callback) {
  co_await gd::WaitForSeconds{FiniteWait(seconds)};
  if (callback) callback();
}

}  // namespace game
