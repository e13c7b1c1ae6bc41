#include "platform/physics/Physics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <typeinfo>
#include <utility>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace gd {

// [SECTION] registration
// [SECTION] step: integrate, find pairs, compare with the last step
// [SECTION] delivery and forgetting

namespace {
// Forget receives the pointers the scene owns, which are Component* or GameObject*.
const void* Key(const Component* c) { return c; }

// A moved transform's subtree is asked for colliders every step, and dynamic_cast fails slowly on the many
// components that are none; the answer is kept per dynamic type.
Collider* AsCollider(Component* c) {
  struct Slot {
    const std::type_info* type = nullptr;
    bool collider = false;
  };
  thread_local std::array<Slot, 256> known;
  const std::type_info* type = &typeid(*c);
  Slot& slot = known[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 255];
  if (slot.type != type) slot = {type, dynamic_cast<Collider*>(c) != nullptr};
  return slot.collider ? static_cast<Collider*>(c) : nullptr;
}

bool Finite(const Bounds& b) {
  return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) && std::isfinite(b.max.x) &&
         std::isfinite(b.max.y) && std::isfinite(b.max.z);
}
}  // namespace

Physics::Physics(Scene* scene) : _scene(scene) {}
Physics::~Physics() = default;

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] registration

void Physics::Register(Collider* c) {
  if (c->_physics == this) return;
  if (c->_physics) c->_physics->Unregister(c);
  if (c->_id == 0) c->_id = ++_nextId;
  c->_physics = this;
  c->_slot = _entries.size();
  // Appended at the end; the next step sorts it into its place.
  const bool asked = !_scene || !c->gameObject() || &c->gameObject()->scene() != _scene;
  _entries.push_back({c, c->bounds(), c->isTrigger, true, true, asked, true, false});
  ++_unsorted;
}

void Physics::Unregister(Collider* c) {
  if (c->_physics != this) return;
  c->_physics = nullptr;
  // Left vacant, so a level returning thousands of pick-ups costs each one step; the next step drops the vacant
  // entries, keeping the z order of the rest. Its pairs stay in the last step's set until then, which reports them
  // gone.
  if (c->_slot < _entries.size() && _entries[c->_slot].collider == c) {
    _entries[c->_slot].collider = nullptr;
    ++_vacant;
  }
}

void Physics::Register(Rigidbody* b) {
  if (b->_physics == this) return;
  if (b->_physics) b->_physics->Unregister(b);
  b->_physics = this;
  _bodies.push_back(b);
}

void Physics::Unregister(Rigidbody* b) {
  if (b->_physics != this) return;
  b->_physics = nullptr;
  auto it = std::find(_bodies.begin(), _bodies.end(), b);
  if (it != _bodies.end()) _bodies.erase(it);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] step: integrate, find pairs, compare with the last step

void Physics::Step(float dt) {
  if (_stepping) {
    Log::Error("Physics::Step: called from inside a trigger callback; ignored (the frame loop steps physics)");
    return;
  }
  _stepping = true;
  Integrate(dt);
  MarkMoved();
  UpdateBoxes();
  SortEntries();
  FindPairs();
  Diff();
  Dispatch();
  _stepping = false;
}

void Physics::Integrate(float dt) {
  for (Rigidbody* b : _bodies) {
    Vector3 acceleration = b->_pendingAcceleration;
    b->_pendingAcceleration = {};
    if (b->isKinematic) continue;
    if (b->useGravity) acceleration += _gravity;
    b->velocity += acceleration * dt;
    if (b->velocity == Vector3::Zero()) continue;
    Transform* t = b->transform();
    t->SetPosition(t->position() + b->velocity * dt);
  }
}

// Only the colliders at or under a transform that moved need their world box again; the thousands that stand still
// (a level's pick-ups, gates and platforms) cost nothing here.
void Physics::MarkMoved() {
  if (!_scene) return;
  _scene->TakeMovedTransforms(_movedTransforms);
  for (Transform* t : _movedTransforms) MarkMovedBelow(t);
}

void Physics::MarkMovedBelow(Transform* t) {
  GameObject* go = t->gameObject();
  for (const auto& component : go->components())
    if (Collider* c = AsCollider(component.get()); c && c->_physics == this) _entries[c->_slot].moved = true;
  for (Transform* child : t->children()) MarkMovedBelow(child);
}

void Physics::UpdateBoxes() {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Vacant entries go first, keeping the order of the rest.
  if (_vacant > 0) {
    const std::size_t firstAppended = _entries.size() - std::min(_unsorted, _entries.size());
    std::size_t kept = 0, appendedKept = 0;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
      if (!_entries[i].collider) continue;
      if (i >= firstAppended) ++appendedKept;
      if (kept != i) {
        _entries[kept] = _entries[i];
        _entries[kept].collider->_slot = kept;
      }
      ++kept;
    }
    _unsorted = appendedKept;
    _entries.resize(kept);
    _vacant = 0;
  }
  for (Entry& e : _entries) {
    e.dynamic = e.trigger != e.collider->isTrigger;
    e.trigger = e.collider->isTrigger;
    if (!e.moved && !e.asked && !e.collider->ShapeChanged()) continue;
    e.dynamic = true;
    e.moved = false;
    e.box = e.collider->bounds();
    bool finite = Finite(e.box);
    if (!finite && e.finite) {
      Log::Error("Physics: the collider on '" + e.collider->gameObject()->name() +
                 "' has a non-finite position or size; it is left out of the trigger pass until that is fixed");
    }
    e.finite = finite;
    // Parked past the far end so the sweep below never stops early on it.
    if (!finite) e.box = {{kInf, kInf, kInf}, {kInf, kInf, kInf}};
  }
}

void Physics::SortEntries() {
  auto byMinZ = [](const Entry& a, const Entry& b) { return a.box.min.z < b.box.min.z; };
  // Entries that were there last step moved a little at most, so their order barely changes and insertion sort is
  // close to linear; a generation appends thousands at once, which are sorted apart and merged in.
  const std::size_t appended = _unsorted > 32 ? std::min(_unsorted, _entries.size()) : 0;
  const std::size_t settled = _entries.size() - appended;
  for (std::size_t i = 1; i < settled; ++i) {
    if (!byMinZ(_entries[i], _entries[i - 1])) continue;
    Entry x = _entries[i];
    std::size_t j = i;
    for (; j > 0 && byMinZ(x, _entries[j - 1]); --j) {
      _entries[j] = _entries[j - 1];
      _entries[j].collider->_slot = j;
    }
    _entries[j] = x;
    x.collider->_slot = j;
  }
  if (appended > 0) {
    const auto tail = _entries.begin() + static_cast<std::ptrdiff_t>(settled);
    std::sort(tail, _entries.end(), byMinZ);
    std::inplace_merge(_entries.begin(), tail, _entries.end(), byMinZ);
    for (std::size_t i = 0; i < _entries.size(); ++i) _entries[i].collider->_slot = i;
  }
  _unsorted = 0;
}

namespace {
// Longer than this along z, a collider (a platform, a finish area) is tested from a list rather than widening every
// collider's backward sweep to its length.
constexpr float kLongExtent = 8;
}  // namespace

void Physics::FindPairs() {
  _found.clear();
  _candidates = 0;
  _kept = 0;
  _dynamic.clear();
  _long.clear();
  _shortExtent = 0;
  const std::size_t n = _entries.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = _entries[i];
    if (!e.finite) break;  // the rest are parked too
    e.isLong = e.box.max.z - e.box.min.z > kLongExtent;
    if (e.isLong)
      _long.push_back(i);
    else
      _shortExtent = std::max(_shortExtent, e.box.max.z - e.box.min.z);
    if (e.dynamic) _dynamic.push_back(i);
  }

  // Two colliders that stood still overlap as they did at the last step, whose pairs are sorted.
  for (const Pair& p : _pairs) {
    if (p.a->_physics != this || p.b->_physics != this) continue;
    const Entry& a = _entries[p.a->_slot];
    const Entry& b = _entries[p.b->_slot];
    if (a.dynamic || b.dynamic || !a.finite || !b.finite) continue;
    _found.push_back(p);
  }
  _kept = _found.size();

  // This step's new pairs, kept from step to step so that a step allocates nothing once it has grown.
  thread_local std::vector<Pair> fresh;
  fresh.clear();
  auto test = [this](const Entry& a, const Entry& b) {
    ++_candidates;
    if (!a.trigger && !b.trigger) return;
    if (a.collider->gameObject() == b.collider->gameObject()) return;
    if (!a.box.Intersects(b.box)) return;
    if (a.collider->_id < b.collider->_id)
      fresh.push_back({a.collider->_id, b.collider->_id, a.collider, b.collider});
    else
      fresh.push_back({b.collider->_id, a.collider->_id, b.collider, a.collider});
  };
  // Each changed collider against what its z range meets. Every pair is met once: ahead in the z order whatever
  // the other is, behind only when the other stood still (a changed one behind met it going ahead), the long
  // ones behind from their list.
  for (std::size_t i : _dynamic) {
    const Entry& d = _entries[i];
    for (std::size_t j = i + 1; j < n && _entries[j].finite && _entries[j].box.min.z <= d.box.max.z; ++j)
      test(d, _entries[j]);
    for (std::size_t k = i; k-- > 0 && _entries[k].box.min.z >= d.box.min.z - _shortExtent;) {
      const Entry& e = _entries[k];
      if (!e.dynamic && !e.isLong && e.box.max.z >= d.box.min.z) test(d, e);
    }
    for (std::size_t k : _long) {
      if (k >= i) break;
      const Entry& e = _entries[k];
      if (!e.dynamic && e.box.max.z >= d.box.min.z) test(d, e);
    }
  }
  // The kept pairs are in order already; the new ones are sorted and merged in from the back (inplace_merge would
  // ask for a buffer every step).
  std::sort(fresh.begin(), fresh.end());
  _found.resize(_kept + fresh.size());
  std::size_t out = _found.size(), kept = _kept, added = fresh.size();
  while (added > 0) {
    if (kept > 0 && fresh[added - 1] < _found[kept - 1])
      _found[--out] = _found[--kept];
    else
      _found[--out] = fresh[--added];
  }
}

void Physics::Diff() {
  _events.clear();
  auto add = [this](bool enter, const Pair& p) {
    _events.push_back({enter, p.a, p.b});
    _events.push_back({enter, p.b, p.a});
  };
  // Both sets are sorted: pairs of the last step missing now have ended, then pairs new now have begun.
  std::size_t i = 0, j = 0;
  while (i < _pairs.size()) {
    if (j == _found.size() || _pairs[i] < _found[j])
      add(false, _pairs[i++]);
    else if (_found[j] < _pairs[i])
      ++j;
    else
      ++i, ++j;
  }
  i = 0, j = 0;
  while (j < _found.size()) {
    if (i == _pairs.size() || _found[j] < _pairs[i])
      add(true, _found[j++]);
    else if (_pairs[i] < _found[j])
      ++i;
    else
      ++i, ++j;
  }
  std::swap(_pairs, _found);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] delivery and forgetting

void Physics::Dispatch() {
  // By index: a callback may add colliders, but events are only ever appended here, before the loop.
  for (_next = 0; _next < _events.size(); ++_next) {
    Event e = _events[_next];
    if (e.self) Deliver(e);
  }
  _events.clear();
  _next = 0;
}

void Physics::Deliver(const Event& e) {
  GameObject* go = e.self->gameObject();
  Delivery d{Key(e.self), Key(e.other), go, false, _delivery};
  _delivery = &d;
  // Components added by a callback hear from the next overlap on; the vector is re-read as it may grow.
  const std::size_t n = go->components().size();
  for (std::size_t i = 0; i < n && !d.aborted; ++i) {
    Component* c = go->components()[i].get();
    if (!c->isActiveAndEnabled()) continue;
    if (e.enter)
      c->OnTriggerEnter(e.other);
    else
      c->OnTriggerExit(e.other);
  }
  _delivery = d.outer;
}

void Physics::Forget(const void* target) {
  if (!target) return;
  // A delivery to or about the target stops where it is: its memory goes when Forget returns.
  for (Delivery* d = _delivery; d; d = d->outer)
    if (d->self == target || d->other == target || d->object == target) d->aborted = true;

  auto isTarget = [target](const Component* c) { return c && Key(c) == target; };
  std::erase_if(_bodies, [&](Rigidbody* b) { return isTarget(b); });
  for (Entry& e : _entries)
    if (e.collider && isTarget(e.collider)) {
      e.collider = nullptr;
      ++_vacant;
    }

  // Exits still due from an outer Forget must not reach, or name, the target either.
  for (Event& e : _dueNow)
    if (isTarget(e.self) || isTarget(e.other)) e.self = e.other = nullptr;
  const std::size_t dueStart = _dueNow.size();

  // Events of the running dispatch after the current one have not been heard yet.
  const std::size_t firstUnheard = _stepping ? _next + 1 : _events.size();
  auto unheardEnter = [&](const Collider* self, const Collider* other) {
    for (std::size_t i = firstUnheard; i < _events.size(); ++i) {
      const Event& e = _events[i];
      if (e.enter && e.self == self && e.other == other) return true;
    }
    return false;
  };

  // An overlap with the target ends now; its survivor hears the exit unless it never heard the enter.
  for (const Pair& p : _pairs) {
    if (!isTarget(p.a) && !isTarget(p.b)) continue;
    Collider* survivor = isTarget(p.a) ? p.b : p.a;
    Collider* gone = isTarget(p.a) ? p.a : p.b;
    if (!isTarget(survivor) && !unheardEnter(survivor, gone)) _dueNow.push_back({false, survivor, gone});
  }
  std::erase_if(_pairs, [&](const Pair& p) { return isTarget(p.a) || isTarget(p.b); });

  for (std::size_t i = (_stepping ? _next : 0); i < _events.size(); ++i) {
    Event& e = _events[i];
    if (!isTarget(e.self) && !isTarget(e.other)) continue;
    // A survivor's exit still queued in this dispatch is heard now, while the target can still be named.
    if (i >= firstUnheard && !e.enter && !isTarget(e.self)) _dueNow.push_back(e);
    e.self = e.other = nullptr;
  }

  // Nested Forgets append past this range and deliver their own before returning.
  for (std::size_t i = dueStart; i < _dueNow.size(); ++i) {
    Event e = _dueNow[i];
    if (e.self) Deliver(e);
  }
  _dueNow.resize(dueStart);
}

}  // namespace gd
