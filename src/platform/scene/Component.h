// Base class of every behaviour on a GameObject.
//
// Lifecycle, called by the scene and the frame loop:
//   Awake      once, the first time the object is active in the hierarchy (even if the component is disabled);
//   OnEnable   each time the component becomes enabled on an active object;
//   Start      once, at the start of the first frame after the component was first enabled;
//   FixedUpdate / Update / LateUpdate  every frame (fixed steps for FixedUpdate) while active and enabled,
//              from the frame after the one in which it was enabled;
//   OnDisable  each time it stops being active and enabled;
//   OnDestroy  when its object is destroyed.
// Nothing is called while the object is inactive.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/time/Routine.h"

namespace gd {

class GameObject;
class Transform;
class Collider;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject* gameObject() const { return _gameObject; }
  Transform* transform() const;

  bool enabled() const { return _enabled; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const { return _delivered; }

  template <class T>
  T* GetComponent() const;

  // Starts a timed routine owned by this component. It runs at once up to its first wait and is resumed by the
  // frame loop; it stops when the owner's object is deactivated or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Wraps a callback that captures this component (a deferred call, a static slot, a hook) so that it does
  // nothing once the component is destroyed: `TimerWait(3, Guarded([this] { ... }))`. Arguments pass through; a
  // result is dropped.
  template <class F>
  auto Guarded(F callback) const;
  // What Guarded watches: expires when the component is destroyed. For callback lists that keep an owner's entry
  // only while the owner lives.
  std::weak_ptr<const bool> Life() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The scene stops calling a frame phase that a component does not override: the base versions mark themselves
  // as unused, so an override must not call them.
  virtual void FixedUpdate();
  virtual void Update();
  virtual void LateUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}

 private:
  friend class GameObject;
  friend class Scene;

  GameObject* _gameObject = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _delivered = false;  // OnEnable has been called and OnDisable has not, i.e. active and enabled
  bool _destroyed = false;
  std::uint8_t _unusedPhases = 0;  // bits of Scene::Phase
  std::uint64_t _activatedFrame = 0;
  mutable std::shared_ptr<const bool> _life;  // made by the first Life call; dropped when the component is destroyed
};

inline std::weak_ptr<const bool> Component::Life() const {
  if (!_life) _life = std::make_shared<const bool>(true);
  return _life;
}

template <class F>
auto Component::Guarded(F callback) const {
  return [life = Life(), callback = std::move(callback)](auto&&... args) mutable {
    if (!life.expired()) (void)callback(std::forward<decltype(args)>(args)...);
  };
}

}  // namespace gd
