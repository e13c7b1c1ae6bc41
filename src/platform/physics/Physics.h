// Box colliders, triggers and rigid bodies of one engine.
//
// Each fixed step: rigid bodies are integrated, then the trigger pass finds the overlapping pairs in which at least
// one collider is a trigger and compares them with the last step's. A step looks only at colliders that changed
// since the last one: those under a transform that moved, those whose box or trigger flag was set, those that
// joined or left. Each of them is tested against what a grid of cells along z (the track's axis) holds near its
// box; two colliders that both stood still overlap as they did and cost nothing, so a level's thousands of resting
// pick-ups cost no work at all.
// All pairs are found first; enter / exit callbacks run after the pass, so callbacks may move, disable, deactivate
// or destroy objects and add colliders freely. Each overlap gives exactly one OnTriggerEnter and one OnTriggerExit
// to every active, enabled component of both objects: exits first, then enters, each ordered by the colliders' ids.
//
// A pair ends when the boxes separate, when either collider is disabled, its object deactivated or destroyed, or
// when neither is a trigger any more. The exit is reported at the next step, except when a collider is destroyed
// before that step: then the other side hears its exit as the destroyed object is freed, while `other` is still
// valid. A destroyed or inactive object receives no callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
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
  std::size_t ColliderCount() const { return _registered; }
  std::size_t BodyCount() const { return _bodies.size(); }
  // Overlapping pairs found by the last step.
  std::size_t OverlapCount() const { return _pairCount; }
  // Colliders the last step looked at: moved, changed, joined or left. The rest cost it nothing.
  std::size_t LastChangedCount() const { return _changedCount; }
  // Pairs whose z ranges overlapped in the last step, i.e. that got a full box test. Far apart objects never do.
  std::size_t LastCandidateCount() const { return _candidates; }
  // Pairs kept from the last step without a test, both colliders having stood still.
  std::size_t LastKeptCount() const { return _kept; }

 private:
  friend class Collider;
  friend class Rigidbody;

  static constexpr std::uint32_t kNone = ~std::uint32_t{0};

  struct Entry {
    Collider* collider = nullptr;  // nullptr: the slot is free, or its collider left since the last step
    Collider* left = nullptr;      // unregistered since the last step: its pairs end at the next
    Bounds box;                    // the world box as of the last step that looked at it
    std::int64_t lo = 0, hi = 0;   // the cells its z range covers
    std::uint32_t pairs = kNone;   // its first pair
    bool trigger = false;
    bool finite = true;             // false while its transform holds NaN or infinity
    bool asked = false;             // of another scene: asked every step
    bool changed = false;           // listed in _changed for the next step
    bool inGrid = false;            // in the cells lo..hi
    bool wide = false;              // too long along z (or out of the cells' reach): on the wide list
    bool moving = false;            // changed in consecutive steps (the runner, a car): on the moving list
    std::uint32_t listAt = 0;       // its place on the wide or moving list
    std::uint64_t lastChanged = 0;  // the last step that looked at it
  };
  struct Pair {
    std::uint32_t idA, idB;  // idA < idB
    Collider* a;
    Collider* b;
    bool operator<(const Pair& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
    bool operator==(const Pair& o) const { return idA == o.idA && idB == o.idB; }
  };
  // A current overlap, linked into the pair lists of both its entries.
  struct PairNode {
    Pair pair;
    std::uint32_t slotA, slotB;
    std::uint32_t nextA, prevA, nextB,
        prevB;  // nextA: the next pair of slotA; a free node keeps the free list in nextA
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
  void Changed(Collider* c);
  void Register(Rigidbody* b);
  void Unregister(Rigidbody* b);

  void Integrate(float dt);
  struct Holder;
  void MarkMoved();
  void MarkMovedBelow(Transform* t, const Holder& h);
  void Hold(const Collider* c, int delta);
  void AddAlong(const Transform* from, std::uint32_t count);
  void TakeAlong(const void* from, std::uint32_t count);
  void RebuildHolders();
  void List(std::uint32_t slot);
  void UpdateBoxes();
  void Place(std::uint32_t slot);
  void Join(std::vector<std::uint32_t>& list, std::uint32_t slot);
  void Leave(std::vector<std::uint32_t>& list, std::uint32_t slot);
  void PlaceMovers();
  void Lift(std::uint32_t slot);
  void CollectOldPairs();
  void FindPairs();
  void Query(std::uint32_t slot);
  void Diff();
  void Link(const Pair& p);
  void Unlink(std::uint32_t node);
  std::uint32_t& NextOf(std::uint32_t node, std::uint32_t slot);
  std::uint32_t& PrevOf(std::uint32_t node, std::uint32_t slot);
  void Dispatch();
  void Deliver(const Event& e);

  Scene* _scene;
  Vector3 _gravity{0, -9.81f, 0};
  std::vector<Entry> _entries;          // by slot; a slot is freed at the step after its collider left
  std::vector<std::uint32_t> _free;     // free slots
  std::vector<std::uint32_t> _changed;  // slots to look at in the next step (registered or left)
  std::vector<std::uint32_t> _asked;    // slots of other scenes' colliders
  std::size_t _registered = 0;
  // The grid: _cells[i] holds the slots whose z range meets [(_base + i) * kCell, (_base + i + 1) * kCell).
  std::vector<std::vector<std::uint32_t>> _cells;
  std::int64_t _base = 0;
  std::vector<std::uint32_t> _wide;
  std::vector<std::uint32_t> _moving;
  std::uint64_t _stepNumber = 1;  // 0 is never a step, so a new entry never counts as changed the step before
  std::vector<PairNode> _nodes;
  std::uint32_t _freeNode = kNone;
  std::size_t _pairCount = 0;
  std::vector<Transform*> _movedTransforms;
  // The transforms at or above this scene's registered colliders, so that a moved transform with none below (a
  // spinning pick-up's model, a limb, the camera) costs one look-up. Each keeps the parent it had when counted; a
  // transform given another parent is always among the moved ones, which is where that is set right.
  struct Holder {
    const void* parent = nullptr;
    std::uint32_t below = 0;  // registered colliders at or under it
    std::uint32_t own = 0;    // of those, on its own object
  };
  std::unordered_map<const void*, Holder> _holders;
  bool _holdersStale = false;  // a holder went with colliders still counted under it: counted afresh next step
  std::vector<Rigidbody*> _bodies;
  std::vector<Pair> _old;     // this step: the last step's pairs of the changed colliders
  std::vector<Pair> _fresh;   // this step: their pairs now
  std::vector<Pair> _ending;  // the pairs of a collider being destroyed
  std::vector<Event> _events;
  std::vector<Event> _dueNow;  // exits that must be heard before a destroyed collider is freed
  std::size_t _next = 0;       // the event being delivered
  std::size_t _changedCount = 0;
  std::size_t _candidates = 0;
  std::size_t _kept = 0;
  std::uint32_t _nextId = 0;
  bool _stepping = false;
  Delivery* _delivery = nullptr;
};

}  // namespace gd
