#include "platform/scene/Scene.h"

#include <algorithm>
#include <typeindex>
#include <unordered_map>

namespace gd {
namespace {

// The phases each kind of component was found to leave unused (it has no override for them). A kind keeps its
// overrides for the life of the program, so new components of a known kind never join those phases at all: a
// level's thousands of pick-ups switch on without a visit each.
std::unordered_map<std::type_index, std::uint8_t>& UnusedByKind() {
  static std::unordered_map<std::type_index, std::uint8_t> unused;
  return unused;
}

// The phases each kind says it leaves unused by its type alone, as it was made: what the lists' room is counted
// from, so that it does not depend on what earlier plays in the process learnt (two plays use the same memory).
std::unordered_map<std::type_index, std::uint8_t>& DeclaredUnusedByKind() {
  static std::unordered_map<std::type_index, std::uint8_t> declared;
  return declared;
}

}  // namespace

std::uint8_t Scene::KnownUnusedPhases(const Component& c) {
  const auto& unused = UnusedByKind();
  auto it = unused.find(typeid(c));
  return it == unused.end() ? 0 : it->second;
}

Scene::~Scene() {
  // Teardown runs no callbacks: components may point at each other in any order.
  _pendingStart.clear();
  for (auto& phase : _phases) phase = {};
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
    LeavePhases(*c, 7);  // deactivation took it out already, unless it never was delivered
    CountPhaseUsers(*c, false);
    c->_destroyed = true;
    NoteWatched(*c, false);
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
  // Deactivation took them out of the phases' lists; joiners may still name them.
  for (auto& phase : _phases) std::erase_if(phase.joining, isGone);
  _pendingStart.erase(std::remove_if(_pendingStart.begin(), _pendingStart.end(), isGone), _pendingStart.end());
  auto it = std::find_if(_objects.begin(), _objects.end(), [&](auto& p) { return p.get() == object; });
  if (it != _objects.end()) _objects.erase(it);
}

void Scene::TakeMovedTransforms(std::vector<Transform*>& into) {
  into.clear();
  std::swap(into, _moved);
  for (Transform* t : into) t->_listedMoved = false;
}

void Scene::Watch(WatchTest accepts) const { (void)Watched(accepts); }

const std::vector<Component*>& Scene::Watched(WatchTest accepts) const {
  for (const WatchList& w : _watches)
    if (w.accepts == accepts) return w.found;
  WatchList& w = _watches.emplace_back(WatchList{accepts, {}});
  for (Component* c : _components)
    if (!c->_destroyed && accepts(*c)) w.found.push_back(c);
  _watchedVersion = ++s_lastWatched;
  return w.found;
}

void Scene::NoteWatched(Component& c, bool came) {
  bool accepted = false;
  for (WatchList& w : _watches)
    if (w.accepts(c)) {
      accepted = true;
      if (came)
        w.found.push_back(&c);  // the newest component: creation order holds
      else
        std::erase(w.found, &c);
    }
  if (accepted) _watchedVersion = ++s_lastWatched;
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

void Scene::CountPhaseUsers(const Component& c, bool came) {
  std::uint8_t& declared = DeclaredUnusedByKind()[typeid(c)];
  if (came) declared = c._unusedPhases;
  for (int i = 0; i < 3; ++i) {
    if (declared & (1u << i)) continue;
    PhaseList& list = _phases[i];
    if (!came) {
      if (list.able > 0) --list.able;
      continue;
    }
    ++list.able;
    // Doubling, so that making n components costs O(n) in all.
    if (list.live.capacity() >= list.able) continue;
    const std::size_t room = std::max<std::size_t>(16, 2 * list.live.capacity());
    list.live.reserve(room);
    list.joining.reserve(room);
    list.late.reserve(room);
    list.merged.reserve(room);
  }
}

void Scene::JoinPhases(Component& c) {
  const std::uint8_t wanted = static_cast<std::uint8_t>(~(c._unusedPhases | c._restingPhases | c._listedPhases) & 7u);
  if (!wanted || !c._delivered) return;
  for (int i = 0; i < 3; ++i) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
    if (!(wanted & bit)) continue;
    c._listedPhases |= bit;
    PhaseList& list = _phases[i];
    list.joining.push_back(&c);
    // Woken during this phase's pass before its turn: the pass still reaches it, as it would have had it stayed.
    if (_runningPhase == i && c._serial > _runningSerial && c._activatedFrame < _frame) {
      auto at = std::lower_bound(list.late.begin(), list.late.end(), c._serial,
                                 [](const Component* a, std::uint64_t serial) { return a->_serial < serial; });
      if (at == list.late.end() || *at != &c) list.late.insert(at, &c);
    }
  }
}

void Scene::LeavePhases(Component& c, std::uint8_t phases) {
  for (int i = 0; i < 3; ++i) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
    if (!(phases & bit & c._listedPhases)) continue;
    c._listedPhases &= static_cast<std::uint8_t>(~bit);
    // One in the list leaves a hole; a joiner not merged yet is dropped at the merge.
    PhaseList& list = _phases[i];
    auto at = std::lower_bound(list.live.begin(), list.live.end(), c._serial,
                               [](const Entry& e, std::uint64_t serial) { return e.serial < serial; });
    if (at == list.live.end() || at->component != &c) continue;
    at->component = nullptr;
    ++list.holes;
    // Keep the last entry a component, so that joiners newer than all can be appended without a look back.
    while (!list.live.empty() && !list.live.back().component) {
      list.live.pop_back();
      --list.holes;
    }
  }
}

void Component::SetWantsPhases(std::uint8_t phases, bool wants) {
  const std::uint8_t resting =
      wants ? static_cast<std::uint8_t>(_restingPhases & ~phases) : static_cast<std::uint8_t>(_restingPhases | phases);
  if (resting == _restingPhases) return;
  _restingPhases = resting;
  if (!_gameObject) return;
  Scene& scene = _gameObject->scene();
  if (wants)
    scene.JoinPhases(*this);
  else
    scene.LeavePhases(*this, phases);
}

// Merges the joiners in creation order and closes the holes, before the pass starts.
void Scene::Prepare(PhaseList& list, Phase phase) {
  std::vector<Component*>& joining = list.joining;
  std::vector<Entry>& live = list.live;
  const bool compact = list.holes > 16 && list.holes * 2 > live.size();
  if (joining.empty() && !compact) return;
  // Joining puts a component in `joining` only while it is out of the list; one that left since is dropped here.
  std::erase_if(joining, [phase](Component* c) { return !(c->_listedPhases & phase); });
  std::sort(joining.begin(), joining.end(),
            [](const Component* a, const Component* b) { return a->_serial < b->_serial; });
  joining.erase(std::unique(joining.begin(), joining.end()), joining.end());
  // The common case, objects made since the last pass: they go at the end (the list never ends in a hole).
  if (!compact && (joining.empty() || live.empty() || live.back().serial < joining.front()->_serial)) {
    for (Component* c : joining) live.push_back({c->_serial, c});
    joining.clear();
    return;
  }
  std::vector<Entry>& merged = list.merged;
  merged.clear();
  merged.reserve(live.size() - list.holes + joining.size());
  std::size_t j = 0;
  for (const Entry& e : live) {
    if (!e.component) continue;
    for (; j < joining.size() && joining[j]->_serial < e.serial; ++j)
      merged.push_back({joining[j]->_serial, joining[j]});
    merged.push_back(e);
  }
  for (; j < joining.size(); ++j) merged.push_back({joining[j]->_serial, joining[j]});
  std::swap(live, merged);
  list.holes = 0;
  joining.clear();
}

template <class F>
void Scene::ForEachRunnable(Phase phase, F&& call) {
  const int index = PhaseIndex(phase);
  PhaseList& list = _phases[index];
  Prepare(list, phase);
  // Components that join during the pass wait for the next one, unless woken before their turn (JoinPhases). The
  // list itself does not grow during the pass: joiners wait aside and leavers leave holes.
  _runningPhase = index;
  const std::vector<Entry>& live = list.live;
  std::size_t i = 0, late = 0;
  for (;;) {
    while (i < live.size() && !live[i].component) ++i;
    Component* c = i < live.size() ? live[i].component : nullptr;
    if (late < list.late.size() && (!c || list.late[late]->_serial < c->_serial)) {
      c = list.late[late++];
      // It may have left again before its turn came.
      if (!(c->_listedPhases & phase)) continue;
    } else if (c) {
      ++i;
    } else {
      break;
    }
    if (!c->_started || c->_activatedFrame >= _frame) continue;
    _runningSerial = c->_serial;
    call(*c);
    if (c->_unusedPhases & phase) {
      LeavePhases(*c, phase);
      UnusedByKind()[typeid(*c)] |= phase;
    }
  }
  _runningPhase = -1;
  list.late.clear();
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
