// Box colliders, triggers and rigid bodies of one engine.
//
// Each fixed step: rigid bodies are integrated, then the trigger pass finds every overlapping pair in which at least
// one collider is a trigger (sweep-and-prune along z, the track's axis) and compares it with the last step's pairs.
// Only colliders whose box or trigger flag changed since the last step are swept against the rest: two that both
// stood still overlap as they did, so a level's thousands of resting pick-ups cost no box tests.
// All pairs are found first; enter / exit callbacks run after the pass, so callbacks may move, disable, deactivate
// or destroy objects and add colliders freely. Each overlap gives exactly one OnTriggerEnter and one OnTriggerExit
// to every active, enabled component of both objects: exits first, then enters, each in a stable order.
//
// A pair ends when the boxes separate, when either collider is disabled, its object deactivated or destroyed, or
// when neither is a trigger any more. The exit is reported at the next step, except when a collider is destroyed
// before that step: then the other side hears its exit as the destroyed object is freed, while `other` is still
// valid. A destroyed or inactive object receives no callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/physics/Bounds.h"

namespace gd {

class Collider;
class GameObject;
class Rigidbody;
class Scene;
class Transform;

class Physics {
 public:
  // `scene`: the one whose moved transforms tell which colliders' world boxes to work out again each step; the
  // colliders of other scenes (or with none given) are asked every step.
  explicit Physics(Scene* scene = nullptr);
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;
  ~Physics();

  // One fixed step: integrate rigid bodies, then find trigger overlaps and call enter / exit on both objects.
  void Step(float fixedDeltaTime);
  // Drops any state about a component or object that is being destroyed.
  void Forget(const void* target);

  Vector3 gravity() const { return _gravity; }
  void SetGravity(Vector3 g) { _gravity = g; }

  // Colliders taking part (enabled on active objects) and bodies being integrated.
  std::size_t ColliderCount() const { return _entries.size() - _vacant; }
  std::size_t BodyCount() const { return _bodies.size(); }
  // Overlapping pairs found by the last step.
  std::size_t OverlapCount() const { return _pairs.size(); }
  // Pairs whose z ranges overlapped in the last step, i.e. that got a full box test. Far apart objects never do.
  std::size_t LastCandidateCount() const { return _candidates; }
  // Pairs kept from the last step without a test, both colliders having stood still.
  std::size_t LastKeptCount() const { return _kept; }

 private:
  friend class Collider;
  friend class Rigidbody;

  struct Entry {
    Collider* collider;  // nullptr: unregistered since the last step, dropped at the next
    Bounds box;          // the world box as of the last step that found it moved
    bool trigger;
    bool finite;   // false while its transform holds NaN or infinity
    bool moved;    // its transform or one above it changed since its box was last worked out
    bool asked;    // of another scene: asked every step
    bool dynamic;  // its box or trigger flag may differ from the last step's: its pairs are looked for again
    bool isLong;   // longer along z than the short ones' sweep window: tested from a list of its own
  };
  struct Pair {
    std::uint32_t idA, idB;  // idA < idB
    Collider* a;
    Collider* b;
    bool operator<(const Pair& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
    bool operator==(const Pair& o) const { return idA == o.idA && idB == o.idB; }
  };
  // One delivery: every active, enabled component of self's object hears about `other`.
  struct Event {
    bool enter;
    Collider* self;
    Collider* other;
  };
  // The delivery in progress, innermost first, so that a destruction inside a callback can cut it short.
  struct Delivery {
    const void* self;
    const void* other;
    const void* object;
    bool aborted;
    Delivery* outer;
  };

  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(Rigidbody* b);
  void Unregister(Rigidbody* b);

  void Integrate(float dt);
  void MarkMoved();
  void MarkMovedBelow(Transform* t);
  void UpdateBoxes();
  void SortEntries();
  void FindPairs();
  void Diff();
  void Dispatch();
  void Deliver(const Event& e);

  Scene* _scene;
  Vector3 _gravity{0, -9.81f, 0};
  std::vector<Entry> _entries;  // registered colliders, kept sorted by min z between steps (each knows its slot)
  std::size_t _vacant = 0;      // entries unregistered since the last step
  std::size_t _unsorted = 0;    // entries appended since the last step
  std::vector<Transform*> _movedTransforms;
  std::vector<Rigidbody*> _bodies;
  std::vector<Pair> _pairs;           // overlapping pairs as of the last step, sorted
  std::vector<Pair> _found;           // this step's pairs while they are compared; the old set afterwards
  std::vector<std::size_t> _dynamic;  // this step's dynamic entries, by slot
  std::vector<std::size_t> _long;     // the long entries, by slot
  float _shortExtent = 0;             // the longest z extent of the short entries
  std::vector<Event> _events;
  std::vector<Event> _dueNow;  // exits that must be heard before a destroyed collider is freed
  std::size_t _next = 0;       // the event being delivered
  std::size_t _candidates = 0;
  std::size_t _kept = 0;
  std::uint32_t _nextId = 0;
  bool _stepping = false;
  Delivery* _delivery = nullptr;
};

}  // namespace gd
