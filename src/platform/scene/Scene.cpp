#include "platform/scene/Scene.h"

#include <algorithm>

namespace gd {

Scene::~Scene() {
  // Teardown runs no callbacks: components may point at each other in any order.
  _pendingStart.clear();
  for (auto& phase : _phases) phase.clear();
  _components.clear();
  _objects.clear();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  ++_version;
  _objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject* go = _objects.back().get();
  if (parent)
    go->transform().SetParent(parent, false);
  else
    go->OnHierarchyChanged();
  return go;
}

GameObject* Scene::CreateSuspended(std::string name) {
  ++_version;
  _objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject* go = _objects.back().get();
  go->_suspended = true;
  return go;
}

void Scene::Release(GameObject* root) {
  if (!root || !root->_suspended) return;
  root->_suspended = false;
  root->OnHierarchyChanged();
}

void Scene::Destroy(GameObject* object) {
  if (!object || object->_destroyPending) return;
  // Deactivate first so OnDisable runs while everything is still in place.
  MarkDestroyPending(object);
  object->OnHierarchyChanged();
  _pendingDestroy.push_back(object);
  if (!_inFrame) EndFrame();
}

void Scene::MarkDestroyPending(GameObject* object) {
  object->_destroyPending = true;
  for (Transform* c : object->transform().children()) MarkDestroyPending(c->gameObject());
}

void Scene::DestroyNow(GameObject* object) {
  ++_version;
  std::vector<Transform*> children = object->transform().children();
  for (Transform* c : children) DestroyNow(c->gameObject());
  for (auto& c : object->_components) {
    c->_destroyed = true;
    Watched(*c);
    c->_life.reset();  // its guarded callbacks do nothing from here on, OnDestroy included
    c->OnDestroy();
    if (onForget) onForget(c.get());
  }
  if (onForget) {
    onForget(object);
    onForget(&object->transform());
  }
  object->transform().SetParent(nullptr, false);
  if (object->transform()._listedMoved) std::erase(_moved, &object->transform());
  auto isGone = [](Component* c) { return c->_destroyed; };
  _components.erase(std::remove_if(_components.begin(), _components.end(), isGone), _components.end());
  for (auto& phase : _phases) std::erase_if(phase, isGone);
  _pendingStart.erase(std::remove_if(_pendingStart.begin(), _pendingStart.end(), isGone), _pendingStart.end());
  auto it = std::find_if(_objects.begin(), _objects.end(), [&](auto& p) { return p.get() == object; });
  if (it != _objects.end()) _objects.erase(it);
}

void Scene::TakeMovedTransforms(std::vector<Transform*>& into) {
  into.clear();
  std::swap(into, _moved);
  for (Transform* t : into) t->_listedMoved = false;
}

void Scene::Watch(WatchTest accepts) const {
  if (std::find(_watchTests.begin(), _watchTests.end(), accepts) != _watchTests.end()) return;
  _watchTests.push_back(accepts);
  _watchedVersion = ++s_lastWatched;
}

void Scene::Watched(const Component& c) {
  for (WatchTest accepts : _watchTests)
    if (accepts(c)) {
      _watchedVersion = ++s_lastWatched;
      return;
    }
}

GameObject* Scene::Find(std::string_view nameOrPath) const {
  std::size_t slash = nameOrPath.find('/');
  std::string_view first = nameOrPath.substr(0, slash);
  for (auto& o : _objects) {
    if (!o->_activeInHierarchy || o->name() != first) continue;
    if (slash == std::string_view::npos) return o.get();
    if (o->transform().parent()) continue;  // a path starts at a root
    Transform* t = o->transform().Find(nameOrPath.substr(slash + 1));
    if (t && t->gameObject()->_activeInHierarchy) return t->gameObject();
  }
  return nullptr;
}

GameObject* Scene::FindIncludingInactive(std::string_view name) const {
  for (auto& o : _objects)
    if (o->name() == name && !o->_destroyPending) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::FindAllIncludingInactive(std::string_view name) const {
  std::vector<GameObject*> out;
  for (auto& o : _objects)
    if (o->name() == name && !o->_destroyPending) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> Scene::Roots() const {
  std::vector<GameObject*> out;
  for (auto& o : _objects)
    if (!o->transform().parent()) out.push_back(o.get());
  return out;
}

void Scene::BeginFrame(std::uint64_t frame) {
  _frame = frame;
  _inFrame = true;
}

void Scene::RunStarts() {
  // Components first enabled during this frame wait for the next one.
  std::size_t n = _pendingStart.size();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = _pendingStart[i];
    if (c->_started) continue;
    // One that went inactive before its first frame waits outside the list: its next activation queues it again.
    if (!c->isActiveAndEnabled()) continue;
    if (c->_activatedFrame < _frame) {
      c->_started = true;
      c->Start();
    } else {
      _pendingStart[kept++] = c;
    }
  }
  // Starts may have queued more; keep them after the survivors.
  _pendingStart.erase(_pendingStart.begin() + static_cast<std::ptrdiff_t>(kept),
                      _pendingStart.begin() + static_cast<std::ptrdiff_t>(n));
}

template <class F>
void Scene::ForEachRunnable(Phase phase, F&& call) {
  std::vector<Component*>& list = _phases[PhaseIndex(phase)];
  // Components created by the calls join the list at its end and wait for the next frame.
  const std::size_t n = list.size();
  bool unused = false;
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c->_delivered || !c->_started || c->_activatedFrame >= _frame) continue;
    call(*c);
    unused |= (c->_unusedPhases & phase) != 0;
  }
  if (unused) std::erase_if(list, [phase](Component* c) { return (c->_unusedPhases & phase) != 0; });
}

void Scene::RunFixedUpdate() {
  ForEachRunnable(kFixedUpdate, [](Component& c) { c.FixedUpdate(); });
}
void Scene::RunUpdate() {
  ForEachRunnable(kUpdate, [](Component& c) { c.Update(); });
}
void Scene::RunLateUpdate() {
  ForEachRunnable(kLateUpdate, [](Component& c) { c.LateUpdate(); });
}

void Scene::EndFrame() {
  _inFrame = false;
  while (!_pendingDestroy.empty()) {
    GameObject* o = _pendingDestroy.back();
    _pendingDestroy.pop_back();
    // A parent destroyed earlier in the list already took its children with it.
    bool alive = std::any_of(_objects.begin(), _objects.end(), [&](auto& p) { return p.get() == o; });
    if (alive) DestroyNow(o);
  }
}

}  // namespace gd
