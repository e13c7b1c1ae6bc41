#include "platform/scene/GameObject.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/engine/Current.h"
#include "platform/scene/Scene.h"
#include "platform/time/Routine.h"

namespace gd {

Transform* Component::transform() const { return _gameObject ? &_gameObject->transform() : nullptr; }

void Component::SetEnabled(bool value) {
  if (_enabled == value) return;
  _enabled = value;
  // On an inactive object only the flag changes; RefreshActivation reads it when the object
  // becomes active.
  if (!_gameObject || !_gameObject->_activeInHierarchy) return;
  if (value)
    _gameObject->Activate(*this);
  else
    _gameObject->Deactivate(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (_gameObject) _gameObject->_ownsRoutines = true;
  return CurrentRoutines().Start(this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) { CurrentRoutines().Stop(handle); }
void Component::StopAllRoutines() { CurrentRoutines().StopOwnedBy(this); }

void Component::CountAsEnabledNow() {
  // Started, and of a kind known to take no frame calls, it has nothing left to wait for.
  if ((_started && (_unusedPhases & 7u) == 7u) || !_delivered || !_gameObject) return;
  _activatedFrame = _gameObject->scene()._frame;
}

void Component::FixedUpdate() { _unusedPhases |= Scene::kFixedUpdate; }
void Component::Update() { _unusedPhases |= Scene::kUpdate; }
void Component::LateUpdate() { _unusedPhases |= Scene::kLateUpdate; }

GameObject::GameObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)), _transform(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetName(std::string name) {
  _name = std::move(name);
  ++_scene->_version;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->_gameObject = this;
  _components.push_back(std::move(component));
  c->_serial = ++_scene->_lastSerial;
  _scene->CountPhaseUsers(*c, true);  // before what the scene has learnt of the kind
  c->_unusedPhases |= Scene::KnownUnusedPhases(*c);
  _scene->_components.push_back(c);
  ++_scene->_version;
  _scene->NoteWatched(*c, true);
  if (_activeInHierarchy) {
    c->_awoken = true;
    c->Awake();
    if (c->_enabled && _activeInHierarchy && !c->_delivered) Activate(*c);
  }
  return c;
}

void GameObject::SetActive(bool value) {
  if (_activeSelf == value) return;
  _activeSelf = value;
  OnHierarchyChanged();
}

bool GameObject::ParentActive() const {
  const Transform* p = _transform.parent();
  return p ? p->gameObject()->_activeInHierarchy : true;
}

void GameObject::OnHierarchyChanged() { RefreshActivation(ParentActive()); }

void GameObject::RefreshActivation(bool parentActive) {
  bool now = parentActive && _activeSelf && !_suspended && !_destroyPending;
  if (now != _activeInHierarchy) {
    _activeInHierarchy = now;
    if (now) {
      // Index loops: a callback may add components to this object.
      for (std::size_t i = 0; i < _components.size() && _activeInHierarchy; ++i) {
        Component& c = *_components[i];
        if (!c._awoken) {
          c._awoken = true;
          c.Awake();
        }
        if (c._enabled && _activeInHierarchy && !c._delivered) Activate(c);
      }
    } else {
      for (std::size_t i = 0; i < _components.size(); ++i)
        if (_components[i]->_delivered) Deactivate(*_components[i]);
      // Only objects that ever started one: a level's thousands of pick-ups switch off without a look at them.
      if (_ownsRoutines) CurrentRoutines().StopOwnedBy(this);
    }
  }
  // A copy: a lifecycle call may reparent children. Most objects have a few, copied on the stack, so switching a
  // pick-up on or off allocates nothing.
  const std::vector<Transform*>& live = _transform.children();
  constexpr std::size_t kOnStack = 16;
  if (live.size() <= kOnStack) {
    std::array<Transform*, kOnStack> children;
    const std::size_t n = live.size();
    std::copy(live.begin(), live.end(), children.begin());
    for (std::size_t i = 0; i < n; ++i)
      if (children[i]->parent() == &_transform) children[i]->gameObject()->RefreshActivation(_activeInHierarchy);
    return;
  }
  std::vector<Transform*> children = live;
  for (Transform* child : children)
    if (child->parent() == &_transform) child->gameObject()->RefreshActivation(_activeInHierarchy);
}

void GameObject::Activate(Component& c) {
  c._delivered = true;
  c._activatedFrame = _scene->_frame;
  if (!c._started) _scene->_pendingStart.push_back(&c);
  _scene->JoinPhases(c);
  c.OnEnable();
}

void GameObject::Deactivate(Component& c) {
  c._delivered = false;
  _scene->LeavePhases(c, 7);
  c.OnDisable();
}

}  // namespace gd
