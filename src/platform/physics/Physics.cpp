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

Physics::Physics(Scene* scene) : _scene(scene) {
  _wide.reserve(64);
  _moving.reserve(64);
}
Physics::~Physics() = default;

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] registration

void Physics::Register(Collider* c) {
  if (c->_physics == this) return;
  if (c->_physics) c->_physics->Unregister(c);
  if (c->_id == 0) c->_id = ++_nextId;
  c->_physics = this;
  std::uint32_t slot;
  if (!_free.empty()) {
    slot = _free.back();
    _free.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(_entries.size());
    _entries.emplace_back();
  }
  Entry& e = _entries[slot];
  e = Entry{};
  e.collider = c;
  e.asked = !_scene || !c->gameObject() || &c->gameObject()->scene() != _scene;
  c->_slot = slot;
  ++_registered;
  if (e.asked)
    _asked.push_back(slot);
  else
    Hold(c, 1);
  // Its box is worked out, and its place in the grid and its pairs found, at the next step: a pool hands out
  // pick-ups before it moves them into place.
  List(slot);
}

void Physics::Unregister(Collider* c) {
  if (c->_physics != this) return;
  c->_physics = nullptr;
  const std::uint32_t slot = c->_slot;
  if (slot >= _entries.size() || _entries[slot].collider != c) return;
  Entry& e = _entries[slot];
  Lift(slot);
  if (e.asked)
    std::erase(_asked, slot);
  else
    Hold(c, -1);
  // Its pairs stay until the next step, which reports them gone and frees the slot: a level returning thousands
  // of pick-ups costs each of them this much and no more.
  e.collider = nullptr;
  e.left = c;
  --_registered;
  List(slot);
}

void Physics::Changed(Collider* c) {
  if (c->_physics == this) List(c->_slot);
}

void Physics::List(std::uint32_t slot) {
  Entry& e = _entries[slot];
  if (e.changed) return;
  e.changed = true;
  _changed.push_back(slot);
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
  for (std::uint32_t slot : _asked) List(slot);
  ++_stepNumber;
  UpdateBoxes();
  PlaceMovers();
  CollectOldPairs();
  FindPairs();
  Diff();
  // Slots whose colliders left are free from here on; their pairs went above.
  for (std::uint32_t slot : _changed) {
    Entry& e = _entries[slot];
    e.changed = false;
    if (!e.collider) {
      e = Entry{};
      _free.push_back(slot);
    }
  }
  _changedCount = _changed.size();
  _changed.clear();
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
  if (_holdersStale) {
    RebuildHolders();
  } else {
    // Subtrees given another parent carry their counts over first, so that the walk below sees the hierarchy as
    // it is now.
    for (Transform* t : _movedTransforms) {
      auto it = _holders.find(t);
      if (it == _holders.end() || it->second.parent == t->parent()) continue;
      const std::uint32_t count = it->second.below;
      const void* was = it->second.parent;
      it->second.parent = t->parent();
      TakeAlong(was, count);
      AddAlong(t->parent(), count);
      if (_holdersStale) break;
    }
    if (_holdersStale) RebuildHolders();
  }
  for (Transform* t : _movedTransforms)
    if (auto it = _holders.find(t); it != _holders.end()) MarkMovedBelow(t, it->second);
}

void Physics::MarkMovedBelow(Transform* t, const Holder& h) {
  if (h.own > 0)
    for (const auto& component : t->gameObject()->components())
      if (Collider* c = AsCollider(component.get()); c && c->_physics == this) List(c->_slot);
  if (h.below == h.own) return;
  for (Transform* child : t->children())
    if (auto it = _holders.find(child); it != _holders.end()) MarkMovedBelow(child, it->second);
}

void Physics::Hold(const Collider* c, int delta) {
  const Transform* t = c->transform();
  if (!t) return;
  if (delta > 0) {
    AddAlong(t, 1);
    if (auto it = _holders.find(t); it != _holders.end()) ++it->second.own;
  } else {
    auto it = _holders.find(t);
    if (it == _holders.end() || it->second.own == 0) {
      _holdersStale = true;
      return;
    }
    --it->second.own;
    TakeAlong(t, 1);
  }
}

// Up from `from` (a live transform): along the counted parents where there are holders already, through the
// transforms' own parents where there are none yet.
void Physics::AddAlong(const Transform* from, std::uint32_t count) {
  const void* at = from;
  const Transform* live = from;
  while (at) {
    auto [it, added] = _holders.try_emplace(at);
    if (added) {
      if (!live) {  // a counted parent without a holder: the counts do not hold together any more
        _holders.erase(it);
        _holdersStale = true;
        return;
      }
      it->second.parent = live->parent();
      live = live->parent();
    } else {
      live = nullptr;
    }
    it->second.below += count;
    at = it->second.parent;
  }
}

void Physics::TakeAlong(const void* from, std::uint32_t count) {
  for (const void* at = from; at;) {
    auto it = _holders.find(at);
    if (it == _holders.end() || it->second.below < count) {
      _holdersStale = true;
      return;
    }
    it->second.below -= count;
    at = it->second.parent;
    if (it->second.below == 0) _holders.erase(it);
  }
}

void Physics::RebuildHolders() {
  _holders.clear();
  _holdersStale = false;
  for (const Entry& e : _entries)
    if (e.collider && !e.asked) Hold(e.collider, 1);
}

namespace {
// The grid's cells along z. Pick-ups and gates are about a unit deep, so a cell holds a row or two of them.
constexpr float kCell = 2;
// A collider goes into every cell it covers, up to this many (a platform, a finish area); a longer one goes on the
// wide list, which every looked-at collider is tested against.
constexpr std::int64_t kMostCells = 64;
// The most cells the grid spans (about 130 km of track); colliders beyond go on the wide list too.
constexpr std::int64_t kMostWindow = std::int64_t{1} << 16;
// Room a cell keeps beyond what it holds, so that a few colliders passing through or coming to rest find it ready.
constexpr std::size_t kCellRoom = 8;
// The most colliders kept on the moving list.
constexpr std::size_t kMostMovers = 8;

std::int64_t CellOf(float z) {
  // Clamped before the conversion: a finite but huge z must not overflow it.
  const double cell = std::floor(static_cast<double>(z) / kCell);
  return static_cast<std::int64_t>(std::clamp(cell, -1e15, 1e15));
}
}  // namespace

void Physics::UpdateBoxes() {
  for (std::uint32_t slot : _changed) {
    Entry& e = _entries[slot];
    if (!e.collider) continue;
    e.trigger = e.collider->_isTrigger;
    e.box = e.collider->ComputeBounds();
    const bool finite = Finite(e.box);
    if (!finite && e.finite) {
      Log::Error("Physics: the collider on '" + e.collider->gameObject()->name() +
                 "' has a non-finite position or size; it is left out of the trigger pass until that is fixed");
    }
    e.finite = finite;
    if (!finite) {
      Lift(slot);
    } else if (e.lastChanged + 1 == _stepNumber && (e.moving || _moving.size() < kMostMovers)) {
      // Looked at the step before too: it moves, and is kept on a list of its own rather than being taken out of
      // one cell and put into the next every step. Every looked-at collider meets that list, so it stays short;
      // past that (a level being laid out over a few frames) the grid takes them.
      if (!e.moving) {
        Lift(slot);
        e.moving = true;
        Join(_moving, slot);
      }
      e.lo = CellOf(e.box.min.z);  // the cells its query covers
      e.hi = CellOf(e.box.max.z);
    } else {
      Place(slot);
    }
    e.lastChanged = _stepNumber;
  }
}

// A mover that stood still for a step goes back into the grid.
void Physics::PlaceMovers() {
  for (std::size_t i = 0; i < _moving.size();) {
    const std::uint32_t slot = _moving[i];
    if (_entries[slot].lastChanged == _stepNumber) {
      ++i;
      continue;
    }
    Leave(_moving, slot);
    _entries[slot].moving = false;
    Place(slot);
  }
}

// The grid grows to take it; beyond its reach the collider goes on the wide list.
void Physics::Place(std::uint32_t slot) {
  Entry& e = _entries[slot];
  const std::int64_t lo = CellOf(e.box.min.z), hi = CellOf(e.box.max.z);
  bool wide = hi - lo >= kMostCells;
  const std::int64_t size = static_cast<std::int64_t>(_cells.size());
  if (!wide && (size == 0 || lo < _base || hi >= _base + size)) {
    // Grown by more than asked, so that colliders added from either end do not shift the cells one at a time.
    const std::int64_t slack = std::max<std::int64_t>(16, size / 2);
    const std::int64_t bottom = size == 0 ? lo - slack : std::min(_base, lo - slack);
    const std::int64_t top = size == 0 ? hi + slack : std::max(_base + size - 1, hi + slack);
    if (top - bottom + 1 > kMostWindow) {
      wide = true;
    } else {
      auto fresh = [](std::vector<std::uint32_t>& cell) { cell.reserve(2 * kCellRoom); };
      if (size == 0) {
        _base = bottom;
        _cells.resize(static_cast<std::size_t>(top - bottom + 1));
        for (auto& cell : _cells) fresh(cell);
      } else {
        if (bottom < _base) {
          _cells.insert(_cells.begin(), static_cast<std::size_t>(_base - bottom), {});
          for (std::int64_t c = 0; c < _base - bottom; ++c) fresh(_cells[static_cast<std::size_t>(c)]);
          _base = bottom;
        }
        const std::size_t old = _cells.size();
        if (top >= _base + static_cast<std::int64_t>(old)) {
          _cells.resize(static_cast<std::size_t>(top - _base + 1));
          for (std::size_t c = old; c < _cells.size(); ++c) fresh(_cells[c]);
        }
      }
    }
  }
  if (!wide && e.inGrid && e.lo == lo && e.hi == hi) return;  // the same cells as before
  Lift(slot);
  e.lo = lo;
  e.hi = hi;
  if (wide) {
    e.wide = true;
    Join(_wide, slot);
  } else {
    e.inGrid = true;
    for (std::int64_t c = lo; c <= hi; ++c) {
      std::vector<std::uint32_t>& cell = _cells[static_cast<std::size_t>(c - _base)];
      if (cell.size() + kCellRoom > cell.capacity()) cell.reserve(cell.capacity() * 2 + kCellRoom);
      cell.push_back(slot);
    }
  }
}

void Physics::Lift(std::uint32_t slot) {
  Entry& e = _entries[slot];
  auto take = [slot](std::vector<std::uint32_t>& from) {
    auto it = std::find(from.begin(), from.end(), slot);
    if (it == from.end()) return;
    *it = from.back();
    from.pop_back();
  };
  if (e.inGrid)
    for (std::int64_t c = e.lo; c <= e.hi; ++c) take(_cells[static_cast<std::size_t>(c - _base)]);
  if (e.wide) Leave(_wide, slot);
  if (e.moving) Leave(_moving, slot);
  e.inGrid = e.wide = e.moving = false;
}

// The wide and moving lists: each entry on one knows its place there, so leaving costs the same however long the
// list is.
void Physics::Join(std::vector<std::uint32_t>& list, std::uint32_t slot) {
  _entries[slot].listAt = static_cast<std::uint32_t>(list.size());
  list.push_back(slot);
}

void Physics::Leave(std::vector<std::uint32_t>& list, std::uint32_t slot) {
  const std::uint32_t at = _entries[slot].listAt;
  list[at] = list.back();
  _entries[list[at]].listAt = at;
  list.pop_back();
}

// The last step's pairs of every collider looked at now leave the set; those that still overlap come back in
// FindPairs. The rest are carried over untouched.
void Physics::CollectOldPairs() {
  _old.clear();
  const std::size_t before = _pairCount;
  for (std::uint32_t slot : _changed) {
    for (std::uint32_t n = _entries[slot].pairs; n != kNone;) {
      const std::uint32_t next = NextOf(n, slot);
      _old.push_back(_nodes[n].pair);
      Unlink(n);
      n = next;
    }
  }
  _kept = before - _old.size();
}

void Physics::FindPairs() {
  _fresh.clear();
  _candidates = 0;
  for (std::uint32_t slot : _changed) {
    const Entry& e = _entries[slot];
    if (e.collider && e.finite) Query(slot);
  }
  std::sort(_fresh.begin(), _fresh.end());
}

// One looked-at collider against what its cells, the wide list and the moving list hold. Two looked-at ones meet from
// the lower slot only, and a collider in several cells is met in the first one both share, so every pair is tested
// once.
void Physics::Query(std::uint32_t slot) {
  const Entry& d = _entries[slot];
  auto visit = [&](std::uint32_t other) {
    if (other == slot) return;
    const Entry& e = _entries[other];
    if (e.changed && other < slot) return;
    if (e.box.max.z < d.box.min.z || e.box.min.z > d.box.max.z) return;
    ++_candidates;
    if (!d.trigger && !e.trigger) return;
    if (d.collider->gameObject() == e.collider->gameObject()) return;
    if (!d.box.Intersects(e.box)) return;
    if (d.collider->_id < e.collider->_id)
      _fresh.push_back({d.collider->_id, e.collider->_id, d.collider, e.collider});
    else
      _fresh.push_back({e.collider->_id, d.collider->_id, e.collider, d.collider});
  };
  if (!_cells.empty()) {
    const std::int64_t lo = std::max(d.lo, _base);
    const std::int64_t hi = std::min(d.hi, _base + static_cast<std::int64_t>(_cells.size()) - 1);
    for (std::int64_t c = lo; c <= hi; ++c)
      for (std::uint32_t other : _cells[static_cast<std::size_t>(c - _base)])
        if (std::max(_entries[other].lo, lo) == c) visit(other);
  }
  for (std::uint32_t other : _wide) visit(other);
  for (std::uint32_t other : _moving) visit(other);
}

void Physics::Diff() {
  _events.clear();
  auto add = [this](bool enter, const Pair& p) {
    _events.push_back({enter, p.a, p.b});
    _events.push_back({enter, p.b, p.a});
  };
  // Only pairs of the colliders looked at can have begun or ended. Both lists are sorted: pairs of the last step
  // missing now have ended, then pairs new now have begun.
  std::sort(_old.begin(), _old.end());
  std::size_t i = 0, j = 0;
  while (i < _old.size()) {
    if (j == _fresh.size() || _old[i] < _fresh[j])
      add(false, _old[i++]);
    else if (_fresh[j] < _old[i])
      ++j;
    else
      ++i, ++j;
  }
  i = 0, j = 0;
  while (j < _fresh.size()) {
    if (i == _old.size() || _fresh[j] < _old[i])
      add(true, _fresh[j++]);
    else if (_old[i] < _fresh[j])
      ++i;
    else
      ++i, ++j;
  }
  // By index and by value: a new node makes Link reserve room in _fresh, which may move it.
  for (std::size_t k = 0; k < _fresh.size(); ++k) {
    const Pair p = _fresh[k];
    Link(p);
  }
}

std::uint32_t& Physics::NextOf(std::uint32_t node, std::uint32_t slot) {
  PairNode& n = _nodes[node];
  return n.slotA == slot ? n.nextA : n.nextB;
}

std::uint32_t& Physics::PrevOf(std::uint32_t node, std::uint32_t slot) {
  PairNode& n = _nodes[node];
  return n.slotA == slot ? n.prevA : n.prevB;
}

void Physics::Link(const Pair& p) {
  std::uint32_t n;
  if (_freeNode != kNone) {
    n = _freeNode;
    _freeNode = _nodes[n].nextA;
  } else {
    n = static_cast<std::uint32_t>(_nodes.size());
    _nodes.emplace_back();
    // A step lists at most every pair there is as ended or found: the lists grow with the pool, not in a later step.
    _old.reserve(_nodes.capacity());
    _fresh.reserve(_nodes.capacity());
  }
  const std::uint32_t a = p.a->_slot, b = p.b->_slot;
  _nodes[n] = {p, a, b, _entries[a].pairs, kNone, _entries[b].pairs, kNone};
  for (std::uint32_t slot : {a, b}) {
    if (_entries[slot].pairs != kNone) PrevOf(_entries[slot].pairs, slot) = n;
    _entries[slot].pairs = n;
  }
  ++_pairCount;
}

void Physics::Unlink(std::uint32_t n) {
  for (std::uint32_t slot : {_nodes[n].slotA, _nodes[n].slotB}) {
    const std::uint32_t next = NextOf(n, slot), prev = PrevOf(n, slot);
    if (prev != kNone)
      NextOf(prev, slot) = next;
    else
      _entries[slot].pairs = next;
    if (next != kNone) PrevOf(next, slot) = prev;
  }
  _nodes[n].nextA = _freeNode;
  _freeNode = n;
  --_pairCount;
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
  // A transform going with colliders still counted under it (a child given another parent just before): its
  // address may come back as another transform's, so every count is made afresh at the next step.
  if (auto it = _holders.find(target); it != _holders.end()) {
    if (it->second.below > 0) _holdersStale = true;
    _holders.erase(it);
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

  // The target as a collider: registered, or left since the last step with its pairs yet to end (or both, when
  // it came back since). An overlap with it ends now; its survivor hears the exit unless it never heard the enter,
  // in the pairs' order, as a step would report them.
  _ending.clear();
  Collider* gone = nullptr;
  for (std::uint32_t slot = 0; slot < _entries.size(); ++slot) {
    Entry& e = _entries[slot];
    if (!isTarget(e.collider) && !isTarget(e.left)) continue;
    gone = e.collider ? e.collider : e.left;
    for (std::uint32_t n = e.pairs; n != kNone;) {
      const std::uint32_t next = NextOf(n, slot);
      _ending.push_back(_nodes[n].pair);
      Unlink(n);
      n = next;
    }
    if (e.collider) {
      Lift(slot);
      if (e.asked)
        std::erase(_asked, slot);
      else
        Hold(e.collider, -1);
      --_registered;
      e.collider->_physics = nullptr;
      e.collider = nullptr;
    }
    e.left = nullptr;
    List(slot);  // freed at the next step
  }
  std::sort(_ending.begin(), _ending.end());
  for (const Pair& p : _ending) {
    Collider* survivor = p.a == gone ? p.b : p.a;
    if (!unheardEnter(survivor, gone)) _dueNow.push_back({false, survivor, gone});
  }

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
