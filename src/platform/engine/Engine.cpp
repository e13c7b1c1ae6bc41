/*
 * Builds a world's facilities, runs its frames and takes it down in a fixed order. The newest
 * engine becomes the current one and remembers its predecessor, which the free Current functions
 * reach again once it is destroyed. Tick sets the clocks first, because everything it runs
 * afterwards reads them.
 */
#include "platform/engine/Engine.h"

#include <algorithm>

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/time/Task.h"

namespace gd {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine()
    : _routines(std::make_unique<RoutineScheduler>(_time)),
      _tweens(std::make_unique<TweenManager>()),
      _input(std::make_unique<Input>()),
      _scene(std::make_unique<Scene>()),
      _previous(g_current) {
  g_current = this;
  _physics = std::make_unique<Physics>(_scene.get());
  _scene->onForget = [this](const void* target) {
    _tweens->Forget(target);
    _physics->Forget(target);
  };
}

Engine::~Engine() {
  // Facilities that point into the scene go first; task frames may hold anything, so they go before the scene.
  _routines.reset();
  DestroyPendingTasks();
  _tweens.reset();
  // The callback dereferences _tweens, which is already null here, so the scene must not call it
  // while its objects are destroyed.
  _scene->onForget = nullptr;
  _scene.reset();
  _physics.reset();
  _input.reset();
  // This only works as a stack: engines that overlap must be destroyed in the reverse order of
  // their creation.
  g_current = _previous;
}

Engine& Engine::Current() {
  if (!GD_CHECK(g_current != nullptr,
                "Engine::Current: no engine exists yet; create a gd::Engine before using scene facilities")) {
    // The constructor sets g_current, so the return below has an engine to give.
    static Engine fallback;  // a release build goes on with an empty world
  }
  return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

MainThreadQueue& CurrentMainThread() { return Engine::Current().mainThread(); }
Scene& CurrentScene() { return Engine::Current().scene(); }
Time& CurrentTime() { return Engine::Current().time(); }
RoutineScheduler& CurrentRoutines() { return Engine::Current().routines(); }
TweenManager& CurrentTweens() { return Engine::Current().tweens(); }
Physics& CurrentPhysics() { return Engine::Current().physics(); }
Input& CurrentInput() { return Engine::Current().input(); }
bool HasCurrentEngine() { return Engine::HasCurrent(); }

void Engine::Tick(float frameSeconds) {
  frameSeconds = std::max(frameSeconds, 0.0f);
  Time& t = _time;
  t.frameCount++;
  t.unscaledDeltaTime = frameSeconds;
  // Only game time is capped and scaled; after a long stall the unscaled clocks still advance by
  // the whole frame.
  t.deltaTime = std::min(frameSeconds, Time::kMaximumDeltaTime) * t.timeScale;
  t.time += t.deltaTime;
  t.unscaledTime += frameSeconds;
  const double raw = _wallClock ? _wallClock() : _rawWallTime + frameSeconds;
  // If the raw clock goes from 10 to 10.5 while held, 0.5 is added here and wallTime stays put.
  // The first reading has nothing to be compared with, so it adds nothing.
  if (_wallClockHeld && _rawWallRead) _wallTimeHeld += raw - _rawWallTime;
  _rawWallTime = raw;
  _rawWallRead = true;
  t.wallTime = raw - _wallTimeHeld;

  _scene->BeginFrame(t.frameCount);
  _mainThread.Drain();
  _input->BeginFrame(t.unscaledTime);
  _scene->RunStarts();

  _fixedAccumulator += t.deltaTime;
  float frameDelta = t.deltaTime;
  // A small tolerance so that 0.02 s frames give exactly one step each despite rounding.
  while (_fixedAccumulator >= t.fixedDeltaTime - 1e-6) {
    // With 0.02 s steps, 0.05 s of game time runs two steps and leaves 0.01 s for the next frame.
    _fixedAccumulator -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = true;
    // Code called inside a step sees the step's length as deltaTime; the frame's own value is put
    // back after the loop.
    t.deltaTime = t.fixedDeltaTime;
    _scene->RunFixedUpdate();
    _physics->Step(t.fixedDeltaTime);
    _input->EndFixedStep();
    t.inFixedStep = false;
  }
  t.deltaTime = frameDelta;

  _scene->RunUpdate();
  _routines->ResumeDue();
  _tweens->Update(t.deltaTime, t.unscaledDeltaTime);
  _scene->RunLateUpdate();
  if (_render) _render();
  _scene->EndFrame();
  _input->EndFrame();
}

void Engine::RunFor(double seconds, float frameSeconds) {
  // The small margin keeps rounding in the summed time from causing one extra frame.
  double end = _time.unscaledTime + seconds - 1e-9;
  while (_time.unscaledTime < end) Tick(frameSeconds);
}

}  // namespace gd
