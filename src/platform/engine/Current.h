// The current engine's facilities, for code that uses one of them and does not run or own a world: including this
// instead of Engine.h keeps a component's dependencies to the facility it calls (include that facility's header too).
// Each asks Engine::Current(), so it carries the same check when no engine exists.
#pragma once

namespace gd {

class Input;
class Physics;
class RoutineScheduler;
class Scene;
struct Time;
class TweenManager;

Scene& CurrentScene();
Time& CurrentTime();
RoutineScheduler& CurrentRoutines();
TweenManager& CurrentTweens();
Physics& CurrentPhysics();
Input& CurrentInput();
// Whether an engine exists (code that may run after the world is gone, or before one is made).
bool HasCurrentEngine();

}  // namespace gd
