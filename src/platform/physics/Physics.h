// Box colliders, triggers and rigid bodies of one engine.
#pragma once

namespace gd {

class Physics {
 public:
  // One fixed step: integrate rigid bodies, then find trigger overlaps and call enter / exit on both objects.
  void Step(float fixedDeltaTime);
  // Drops any state about a component or object that is being destroyed.
  void Forget(const void* target);
};

}  // namespace gd
