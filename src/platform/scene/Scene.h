// Owns every GameObject (stable addresses) and runs the per-frame component calls for the frame loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/scene/GameObject.h"

namespace gd {

class Scene {
 public:
  Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  // A new active object at the origin, under `parent` (or at the root).
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // A new root whose subtree gets no lifecycle calls until Release(); used to build templates whole.
  GameObject* CreateSuspended(std::string name);
  void Release(GameObject* suspendedRoot);

  // Marks the object and its subtree for destruction at the end of the frame (at once outside a frame).
  void Destroy(GameObject* object);

  // First active object with this name, or the object at a path such as "Canvas/StartMenu".
  GameObject* Find(std::string_view nameOrPath) const;
  GameObject* FindIncludingInactive(std::string_view name) const;

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : _components)
      if (!c->_destroyed && (includeInactive || c->isActiveAndEnabled()))
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : _components)
      if (!c->_destroyed && (includeInactive || c->isActiveAndEnabled()))
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }

  // Every object with this name, active or not, in creation order.
  std::vector<GameObject*> FindAllIncludingInactive(std::string_view name) const;

  std::vector<GameObject*> Roots() const;
  std::size_t ObjectCount() const { return _objects.size(); }
  // Goes up whenever an object or component is created, renamed or destroyed: a caller may keep what it found by
  // name or type for as long as the version stays the same.
  std::uint64_t version() const { return _version; }
  std::size_t ComponentCount() const { return _components.size(); }
  // Narrower than version(): goes up only when a component that a Watch test accepts is created or destroyed, so
  // what a caller found of those kinds stays right however much else the scene makes (a level's pick-ups). Values
  // are never reused, not even by another scene. Watching changes nothing else, so it may be asked of a const scene.
  using WatchTest = bool (*)(const Component&);
  void Watch(WatchTest accepts) const;
  std::uint64_t watchedVersion() const { return _watchedVersion; }
  // The live components a test accepts, active or not, in creation order: kept as they come and go, so reading it
  // costs what it holds, not what the scene holds. Watches the test first if need be (which looks at every
  // component once).
  const std::vector<Component*>& Watched(WatchTest accepts) const;

  // The transforms whose local pose or parent changed since the list was last taken, each once, in the order they
  // first changed: what follows the world pose of a few objects (physics) need not look at the thousands that stand
  // still. Taking it empties it; a moved transform's descendants moved too.
  void TakeMovedTransforms(std::vector<Transform*>& into);

  // Called when an object is finally destroyed, so facilities that point at it (tweens, physics) forget it.
  std::function<void(const void* target)> onForget;

  // Frame phases, called by the frame loop in this order.
  void BeginFrame(std::uint64_t frame);
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  void EndFrame();
  bool InFrame() const { return _inFrame; }
  std::uint64_t frame() const { return _frame; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  // The per-frame calls, each with its own list of the components that may use it.
  enum Phase : std::uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };
  static constexpr int PhaseIndex(Phase phase) { return phase == kFixedUpdate ? 0 : phase == kUpdate ? 1 : 2; }

  // The components that take a phase's calls: active and enabled, wanting the phase and not found to leave it
  // unused, in creation order. Leaving costs a binary search (a hole, compacted when holes are many); joiners wait
  // in `joining` and are merged in creation order at the start of the phase's next pass, so that switching
  // thousands of pick-ups on or off costs the passes nothing while they are off.
  struct Entry {
    std::uint64_t serial;
    Component* component;  // nullptr for a hole
  };
  struct PhaseList {
    std::vector<Entry> live;          // by serial
    std::vector<Component*> joining;  // any order; may hold ones that left again since, or twice the same
    std::vector<Component*> late;     // during the pass: woken ones whose turn is still to come, by serial
    std::vector<Entry> merged;        // where a merge builds the next `live`; the two swap
    std::size_t holes = 0;
    std::size_t able = 0;  // live components whose kind may use the phase: the room the lists keep
  };

  static std::uint8_t KnownUnusedPhases(const Component& c);
  template <class F>
  void ForEachRunnable(Phase phase, F&& call);
  void Prepare(PhaseList& list, Phase phase);
  // Called as a component is made or destroyed: the phase lists keep room for every component that may use them,
  // made as objects are (at loading), so that a frame in which more of them run than ever before allocates nothing.
  void CountPhaseUsers(const Component& c, bool came);
  // Called when a component becomes active and enabled, leaves, or changes what it wants.
  void JoinPhases(Component& c);
  void LeavePhases(Component& c, std::uint8_t phases);
  void DestroyNow(GameObject* object);
  void MarkDestroyPending(GameObject* object);

  std::vector<std::unique_ptr<GameObject>> _objects;
  std::vector<Component*> _components;  // creation order
  std::uint64_t _lastSerial = 0;
  PhaseList _phases[3];
  int _runningPhase = -1;            // index of the phase being passed, or -1
  std::uint64_t _runningSerial = 0;  // serial of the component whose call is running in that pass
  std::vector<Component*> _pendingStart;
  std::vector<GameObject*> _pendingDestroy;
  std::vector<Transform*> _moved;
  std::uint64_t _frame = 0;
  std::uint64_t _version = 0;
  void NoteWatched(Component& c, bool came);  // after a component came or went
  static inline std::uint64_t s_lastWatched = 0;
  struct WatchList {
    WatchTest accepts;
    std::vector<Component*> found;  // creation order
  };
  mutable std::vector<WatchList> _watches;
  mutable std::uint64_t _watchedVersion = ++s_lastWatched;
  bool _inFrame = false;
};

}  // namespace gd
