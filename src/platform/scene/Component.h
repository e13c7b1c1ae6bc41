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
#include <type_traits>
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
  // For an object handed out again while it stays on (a pooled copy reset in place rather than switched off and on):
  // counts the component as enabled in this frame, as that switch would, so its frame calls resume from the next
  // frame. No lifecycle call runs.
  void CountAsEnabledNow();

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

 protected:
  // A component with nothing to do in a phase for a while (an idle effect) can leave it: the scene then spends
  // nothing on it there until it asks again. Coming back during the phase's own pass, it is still called in that
  // pass if its turn (creation order) has not come yet, as if it had never left. All components want every phase
  // they override at first.
  void SetWantsFixedUpdate(bool wants) { SetWantsPhases(1, wants); }
  void SetWantsUpdate(bool wants) { SetWantsPhases(2, wants); }
  void SetWantsLateUpdate(bool wants) { SetWantsPhases(4, wants); }

 private:
  friend class GameObject;
  friend class Scene;
  friend class ComponentRegistry;

  void SetWantsPhases(std::uint8_t phases, bool wants);

  GameObject* _gameObject = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _delivered = false;  // OnEnable has been called and OnDisable has not, i.e. active and enabled
  bool _destroyed = false;
  std::uint8_t _unusedPhases = 0;   // bits of Scene::Phase: found not overridden
  std::uint8_t _restingPhases = 0;  // bits of Scene::Phase: left by SetWants*(false)
  std::uint8_t _listedPhases = 0;   // bits of Scene::Phase: in the phase's list or waiting to join it
  std::uint64_t _serial = 0;        // creation order in the scene, the order of the phase calls
  std::uint64_t _activatedFrame = 0;
  mutable std::shared_ptr<const bool> _life;  // made by the first Life call; dropped when the component is destroyed
};

// The frame phases a kind of component leaves to the base versions, seen from its type, so that the scene never
// offers them: bits of Scene::Phase. A phase whose override the type hides (not public) counts as used until a call
// shows otherwise.
template <class T>
constexpr std::uint8_t UnusedPhasesOf() {
  using Base = void (Component::*)();
  std::uint8_t unused = 0;
  if constexpr (requires { &T::FixedUpdate; })
    if constexpr (std::is_same_v<decltype(&T::FixedUpdate), Base>) unused |= 1;
  if constexpr (requires { &T::Update; })
    if constexpr (std::is_same_v<decltype(&T::Update), Base>) unused |= 2;
  if constexpr (requires { &T::LateUpdate; })
    if constexpr (std::is_same_v<decltype(&T::LateUpdate), Base>) unused |= 4;
  return unused;
}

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
