// One game world: the scene, its clocks and every facility the frame loop drives. Constructing an Engine makes
// it the current one; components reach it through Engine::Current().
//
// One frame (Tick), in this order:
//   1. drain the main-thread queue; read input; Start of newly enabled components
//   2. fixed steps of 0.02 s game time: FixedUpdate, then physics (bodies, trigger enter / exit)
//   3. Update
//   4. resume timed routines and async tasks whose wait is over
//   5. advance tweens in the order they were started
//   6. LateUpdate
//   7. render (a no-op without a renderer); destroyed objects are freed
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Scene.h"
#include "platform/time/MainThreadQueue.h"
#include "platform/time/Routine.h"
#include "platform/time/Time.h"
#include "platform/tween/TweenManager.h"

namespace gd {

class Engine {
 public:
  Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  static Engine& Current();
  static bool HasCurrent();

  Scene& scene() { return *_scene; }
  Time& time() { return _time; }
  RoutineScheduler& routines() { return *_routines; }
  TweenManager& tweens() { return *_tweens; }
  Physics& physics() { return *_physics; }
  Input& input() { return *_input; }
  MainThreadQueue& mainThread() { return _mainThread; }

  // Runs one frame that lasted `frameSeconds` of real (unscaled) time.
  void Tick(float frameSeconds);
  // Headless helper: ticks frames of `frameSeconds` until `seconds` of unscaled time have passed.
  void RunFor(double seconds, float frameSeconds = 1.0f / 60.0f);

  // Where the wall clock comes from. By default it is simulated: it advances by each frame's duration.
  void SetWallClock(std::function<double()> now) { _wallClock = std::move(now); }
  // While held, the wall clock stands still (frames still run): a paused game's async waits wait with it. Game
  // time is stopped separately, by the time scale.
  void HoldWallClock(bool held) { _wallClockHeld = held; }
  bool wallClockHeld() const { return _wallClockHeld; }
  // Called at the render step of each frame (the window host draws here).
  void SetRenderer(std::function<void()> render) { _render = std::move(render); }

 private:
  Time _time;
  MainThreadQueue _mainThread;
  std::unique_ptr<RoutineScheduler> _routines;
  std::unique_ptr<TweenManager> _tweens;
  std::unique_ptr<Physics> _physics;
  std::unique_ptr<Input> _input;
  std::unique_ptr<Scene> _scene;
  std::function<double()> _wallClock;
  std::function<void()> _render;
  double _fixedAccumulator = 0;
  bool _wallClockHeld = false;
  double _rawWallTime = 0;     // the wall clock's own reading (or the sum of frames) at the last frame
  bool _rawWallRead = false;   // _rawWallTime holds a reading
  double _wallTimeHeld = 0;    // how long the wall clock has been held in all
  Engine* _previous = nullptr;
};

}  // namespace gd
