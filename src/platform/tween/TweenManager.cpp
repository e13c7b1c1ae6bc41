// [SECTION] value bodies   — how a float, vector, colour or rotation moves from start to end
// [SECTION] manager        — slots, creation, the update, completion and ending
// [SECTION] sequences      — the timeline: placing tweens and callbacks, playing it forward and backward
// [SECTION] handles        — Tween and Sequence calls, all no-ops on an ended tween
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/BlockPool.h"
#include "platform/core/Log.h"

namespace gd {
namespace {

// [SECTION] value bodies

float Mix(float a, float b, float t) { return a + (b - a) * t; }
Vector2 Mix(Vector2 a, Vector2 b, float t) { return Vector2::Lerp(a, b, t); }
Vector3 Mix(Vector3 a, Vector3 b, float t) { return Vector3::Lerp(a, b, t); }
Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
// Unlike Quaternion::Slerp, not clamped: overshooting eases (out-back) swing past the end and back.
Quaternion Mix(Quaternion a, Quaternion b, float t) {
  // q and -q stand for the same rotation. A negative dot means the long way round, so b is negated
  // to take the short arc.
  float d = Quaternion::Dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float wa = 1 - t, wb = t;
  // For nearly equal rotations sin(th) is close to zero and dividing by it would be unstable, so
  // the linear weights stay and the final normalisation corrects the length.
  if (d < 0.9995f) {
    float th = std::acos(std::min(d, 1.0f));
    float s = std::sin(th);
    wa = std::sin((1 - t) * th) / s;
    wb = std::sin(t * th) / s;
  }
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

float Offset(float a, float b) { return a + b; }
Vector2 Offset(Vector2 a, Vector2 b) { return a + b; }
Vector3 Offset(Vector3 a, Vector3 b) { return a + b; }
Color Offset(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
// Quaternion products do not commute: the start has to stay on the left for the end to act as a
// rotation applied after it.
Quaternion Offset(Quaternion a, Quaternion b) { return a * b; }

// Serves both To and FromTo. With a getter, Begin replaces _from by the live value; without one,
// the start given to the constructor stands. Each tweened type T needs an overload of Mix and of
// Offset.
template <class T>
class ValueBody final : public TweenBody {
 public:
  ValueBody(Getter<T> getter, Setter<T> setter, T start, T end)
      : _getter(std::move(getter)), _setter(std::move(setter)), _from(start), _to(end), _end(end) {}

  void Begin(bool relative) override {
    if (_getter) _from = _getter();
    _to = relative ? Offset(_from, _end) : _end;
  }
  // The ends are written as given, not as an eased approximation.
  void Apply(float eased, float t) override { _setter(t >= 1 ? _to : t <= 0 ? _from : Mix(_from, _to, eased)); }

 private:
  Getter<T> _getter;
  Setter<T> _setter;
  T _from, _to, _end;
};

// Lets a handle find out whether its manager still exists by comparing pointers, without touching
// the manager's memory. There is no lock, so managers and handles belong on one thread.
std::vector<const TweenManager*>& LiveManagers() {
  static std::vector<const TweenManager*> live;
  return live;
}

// Room for `n`, grown by doubling as push_back would.
template <class T>
void Room(std::vector<T>& list, std::size_t n) {
  // Reserving exactly n would reallocate on each single-slot growth. With capacity 64, asking for
  // 65 reserves 128.
  if (list.capacity() < n) list.reserve(std::max(n, 2 * list.capacity()));
}

// Ids are unique across every manager of the process, so a handle never reaches another engine's tween.
std::uint64_t g_nextId = 1;

}  // namespace

// [SECTION] manager

void* TweenBody::operator new(std::size_t size) { return BlockPool::Allocate(size); }
// The sized form gives the pool the byte count that was allocated. For a derived body deleted
// through a TweenBody pointer, that relies on the base having a virtual destructor.
void TweenBody::operator delete(void* block, std::size_t size) noexcept { BlockPool::Release(block, size); }

// The first match list has to exist before Reserve, because GrowPool makes room only in the lists
// already there.
TweenManager::TweenManager() {
  LiveManagers().push_back(this);
  _matchLists.emplace_back();
  Reserve(kTweenRoom, kSequenceRoom);
}

// Only grows: asking for fewer slots or lists than there are does nothing.
void TweenManager::Reserve(std::size_t tweens, std::size_t sequences) {
  if (_slots.size() < tweens) {
    // Free slots are taken from the back of the list: the lowest numbers go last, so they are taken first.
    const std::size_t first = _slots.size();
    while (_slots.size() < tweens) GrowPool();
    for (std::size_t i = tweens; i-- > first;) _free.push_back(static_cast<std::uint32_t>(i));
  }
  while (_itemLists < sequences) _spareItemLists.push_back(NewItemList());
}

// Adds one slot and makes room for it in the bookkeeping lists, so that later pushes such as the
// one in End need no allocation. The new slot is not on the free list; Reserve puts it there, and
// NewSlot uses it at once. Callers hold Slot references across callbacks that may create tweens,
// so _slots has to be a container that keeps references valid when it grows at the end.
std::uint32_t TweenManager::GrowPool() {
  const auto i = static_cast<std::uint32_t>(_slots.size());
  _slots.emplace_back();
  const std::size_t n = _slots.size();
  Room(_free, n);
  Room(_dead, n);
  Room(_order, n);
  for (std::vector<Entry>& list : _matchLists) Room(list, n);
  return i;
}

// A fresh timeline list, counted: the spares' list gets room for it now, so giving it back never grows that list.
std::vector<TweenManager::Item> TweenManager::NewItemList() {
  std::vector<Item> list;
  list.reserve(kSequenceItems);
  ++_itemLists;
  Room(_spareItemLists, _itemLists);
  return list;
}

// Prefers a list that Compact gave back, whose capacity survived, and makes a new one only when no
// spare is left.
std::vector<TweenManager::Item> TweenManager::TakeItemList() {
  if (_spareItemLists.empty()) return NewItemList();
  std::vector<Item> list = std::move(_spareItemLists.back());
  _spareItemLists.pop_back();
  return list;
}

// Taking the manager off the live list turns its remaining handles into no-ops. OnKill callbacks
// do not run for tweens still alive here.
TweenManager::~TweenManager() {
  auto& live = LiveManagers();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool TweenManager::IsLive(const TweenManager* manager) {
  const auto& live = LiveManagers();
  return manager && std::find(live.begin(), live.end(), manager) != live.end();
}

// An id of 0 marks both a default handle and a freed slot. The alive test rejects a tween that
// ended but awaits Compact, and the id test rejects a handle whose slot has since been given to
// another tween.
TweenManager::Slot* TweenManager::Find(std::uint32_t slot, std::uint64_t id) {
  if (id == 0 || slot >= _slots.size()) return nullptr;
  Slot& s = _slots[slot];
  return s.alive && s.id == id ? &s : nullptr;
}

const TweenManager::Slot* TweenManager::Find(std::uint32_t slot, std::uint64_t id) const {
  return const_cast<TweenManager*>(this)->Find(slot, id);
}

// Resetting the whole slot wipes what its last tween left behind. The new tween counts in _alive
// as a root and joins _order at the back, so roots update in creation order until a sequence
// adopts them.
std::uint32_t TweenManager::NewSlot() {
  std::uint32_t i;
  if (!_free.empty()) {
    i = _free.back();
    _free.pop_back();
  } else {
    i = GrowPool();
  }
  Slot& s = _slots[i];
  s = Slot{};
  s.id = g_nextId++;
  s.alive = true;
  _order.push_back({i, s.id});
  ++_alive;
  return i;
}

// A missing setter yields a default handle, on which later calls do nothing. A negative duration
// becomes 0, and such a tween writes its end value and finishes on its first playing update.
template <class T>
Tween TweenManager::MakeValue(Getter<T> getter, Setter<T> setter, T start, T end, float duration, const char* what) {
  if (!setter) {
    Log::Error(std::string(what) + ": the setter is empty; pass a function that writes the tweened value");
    return {};
  }
  std::uint32_t i = NewSlot();
  Slot& s = _slots[i];
  s.duration = std::max(duration, 0.0f);
  s.body = std::make_unique<ValueBody<T>>(std::move(getter), std::move(setter), start, end);
  return Tween(this, i, s.id);
}

// To passes T{} only to fill the start parameter: its getter is known to be set, so Begin
// overwrites that value before the first Apply.
#define GD_TWEEN_VALUE_TYPE(T)                                                                         \
  Tween TweenManager::To(Getter<T> getter, Setter<T> setter, T end, float duration) {                  \
    if (!getter) {                                                                                     \
      Log::Error("TweenManager::To: the getter is empty; pass one, or use FromTo with a start");       \
      return {};                                                                                       \
    }                                                                                                  \
    return MakeValue<T>(std::move(getter), std::move(setter), T{}, end, duration, "TweenManager::To"); \
  }                                                                                                    \
  Tween TweenManager::FromTo(Setter<T> setter, T start, T end, float duration) {                       \
    return MakeValue<T>(nullptr, std::move(setter), start, end, duration, "TweenManager::FromTo");     \
  }
GD_TWEEN_VALUE_TYPE(float)
GD_TWEEN_VALUE_TYPE(Vector2)
GD_TWEEN_VALUE_TYPE(Vector3)
GD_TWEEN_VALUE_TYPE(Color)
GD_TWEEN_VALUE_TYPE(Quaternion)
#undef GD_TWEEN_VALUE_TYPE

Tween TweenManager::Custom(std::unique_ptr<TweenBody> body, float duration) {
  if (!body) {
    Log::Error("TweenManager::Custom: the body is null; pass the TweenBody that the tween should drive");
    return {};
  }
  std::uint32_t i = NewSlot();
  Slot& s = _slots[i];
  s.duration = std::max(duration, 0.0f);
  s.body = std::move(body);
  return Tween(this, i, s.id);
}

Sequence TweenManager::NewSequence() {
  std::uint32_t i = NewSlot();
  Slot& s = _slots[i];
  s.isSequence = true;
  // The children apply their own eases, so the timeline runs linearly unless asked otherwise; the
  // usual default would bend their timing a second time.
  s.ease = Ease::Linear;
  s.items = TakeItemList();
  return Sequence(this, i, s.id);
}

// Moves each root tween by the frame's step. _depth counts updates in progress, so one started
// from a callback does not compact slots the outer one is still using.
void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
  ++_depth;
  // Only the tweens that exist now: one created by a callback below first moves next frame.
  const std::size_t count = _order.size();
  for (std::size_t k = 0; k < count; ++k) {
    // The entry is copied and the loop goes by index because a callback may create a tween, which
    // appends to _order.
    Entry e = _order[k];
    const Slot* s = Find(e.slot, e.id);
    // Tweens inside a sequence are driven by its timeline; advancing them here too would play them
    // twice.
    if (!s || s->parent != kNoParent) continue;
    Advance(e.slot, s->unscaled ? unscaledDeltaTime : deltaTime);
  }
  --_depth;
  // _alive counts root tweens only, so the sizes also differ after a tween was added to a
  // sequence, and its stale entry is swept out of _order.
  if (_depth == 0 && (!_dead.empty() || _order.size() != _alive)) Compact();
}

// One frame of a root tween: delay, start, value, OnUpdate, and on the last frame OnComplete and
// then End with OnKill. After each step that can run user code the id is checked again, since that
// code may have ended this tween.
void TweenManager::Advance(std::uint32_t i, float dt) {
  Slot& s = _slots[i];
  const std::uint64_t id = s.id;
  s.touched = true;
  if (s.delayLeft > 0) {
    s.delayLeft -= dt;
    if (s.delayLeft > 0) return;
    // With 0.1 s of delay left and a frame of 0.25 s, the tween starts and plays 0.15 s in this
    // same frame, so delays do not round up to whole frames.
    dt = -s.delayLeft;  // the rest of the frame after the delay ran out
    s.delayLeft = 0;
  }
  // The first playing update goes on even with a zero step, so the start value is written and a
  // zero-duration tween can finish while time is frozen.
  if (!s.started) {
    Begin(i);
    if (!Alive(i, id)) return;
  } else if (dt <= 0) {
    return;  // frozen (time scale 0): nothing changed
  }
  s.played += dt;
  // Duration 0.5 with 3 loops finishes once 1.5 s have been played. Endless loops fail the loops >
  // 0 test, so they finish here only when the duration is zero.
  const bool finished = s.duration <= 0 || (s.loops > 0 && s.played >= static_cast<double>(s.duration) * s.loops);
  ApplyLocal(i, s.played, true);
  if (!Alive(i, id)) return;
  if (s.onUpdate) {
    s.onUpdate();
    if (!Alive(i, id)) return;
  }
  if (!finished) return;
  if (s.onComplete) {
    s.onComplete();
    if (!Alive(i, id)) return;
  }
  End(i, true);
}

// Clears the delay as well, because Complete or a sequence may start a tween whose own delay never
// ran down. A sequence has no body, so only its flags change.
void TweenManager::Begin(std::uint32_t i) {
  Slot& s = _slots[i];
  s.started = true;
  s.touched = true;
  s.delayLeft = 0;
  if (s.body) s.body->Begin(s.relative);
}

// Endless loops count as one pass.
double TweenManager::Length(const Slot& s) const { return static_cast<double>(s.duration) * std::max(s.loops, 1); }

// Plays a tween at `local` seconds after its start, loops included.
void TweenManager::ApplyLocal(std::uint32_t i, double local, bool callbacks) {
  const Slot& s = _slots[i];
  const std::int64_t last = std::max(s.loops, 1) - 1;
  // Handled apart because exactly at the end the division below would give one pass too many at
  // progress 0, which is the start value instead of the end.
  if (s.duration <= 0 || (s.loops > 0 && local >= Length(s))) {
    ApplyPass(i, last, 1.0, callbacks);
    return;
  }
  // For duration 0.5 and local 0.7 this is pass 1 at progress 0.4. The clamp absorbs rounding in
  // the subtraction.
  double n = std::floor(std::max(local, 0.0) / s.duration);
  double passT = std::clamp((local - n * s.duration) / s.duration, 0.0, 1.0);
  ApplyPass(i, static_cast<std::int64_t>(n), passT, callbacks);
}

void TweenManager::ApplyPass(std::uint32_t i, std::int64_t pass, double passT, bool callbacks) {
  Slot& s = _slots[i];
  float t = static_cast<float>(passT);
  // Odd yoyo passes run on mirrored progress, so the ease is retraced backwards. A yoyo of 2 loops
  // therefore finishes at t = 0, on the start value.
  if (s.loopType == LoopType::Yoyo && pass % 2 == 1) t = 1.0f - t;
  if (s.isSequence)
    GotoSequence(i, pass, t, callbacks);
  else if (s.body)
    s.body->Apply(Evaluate(s.ease, t), t);
}

// Starts the tween first if it has not played, so that the start value and a relative end are
// known before the jump. withCallbacks covers OnUpdate and OnComplete of what is played, and
// OnComplete here; OnKill runs either way through End.
void TweenManager::CompleteSlot(std::uint32_t i, bool withCallbacks) {
  Slot& s = _slots[i];
  const std::uint64_t id = s.id;
  if (!s.started) {
    Begin(i);
    if (!Alive(i, id)) return;
  }
  if (s.parent != kNoParent) {
    // Inside a sequence: jump to its own end and leave the timeline.
    ApplyLocal(i, Length(s), withCallbacks);
  } else {
    std::int64_t pass = std::max(s.loops, 1) - 1;
    if (s.loops < 0 && s.duration > 0) {
      // Endless yoyo must stop on the end value. With duration 1 and 1.4 s played, the current
      // pass is 1, a backward one, so pass 2 is completed instead.
      auto current = static_cast<std::int64_t>(std::floor(s.played / s.duration));
      pass = current + (s.loopType == LoopType::Yoyo && current % 2 == 1 ? 1 : 0);
    }
    ApplyPass(i, pass, 1.0, withCallbacks);
  }
  if (!Alive(i, id)) return;
  if (withCallbacks && s.onComplete) {
    s.onComplete();
    if (!Alive(i, id)) return;
  }
  End(i, true);
}

void TweenManager::End(std::uint32_t i, bool callbacks) {
  Slot& s = _slots[i];
  if (!s.alive) return;
  // Marked dead before OnKill runs, so a Kill or Complete from inside that callback finds nothing
  // and cannot end the tween twice.
  s.alive = false;
  // A tween in a sequence already left this count in AddToSequence.
  if (s.parent == kNoParent) --_alive;
  _dead.push_back(i);
  if (callbacks && s.onKill) s.onKill();
  // A dead sequence takes no new items, so the list is stable here.
  for (const Item& it : s.items)
    if (it.id && Find(it.slot, it.id)) End(it.slot, callbacks);
}

// Frees the slots of ended tweens; never while an update runs, since a callback of one may still be on the stack.
void TweenManager::Compact() {
  for (std::uint32_t i : _dead) {
    Slot& s = _slots[i];
    // Destroying the body and callbacks here releases what they captured; until this point an
    // ended tween still holds it.
    s.body.reset();
    s.onUpdate = nullptr;
    s.onComplete = nullptr;
    s.onKill = nullptr;
    if (s.items.capacity() > 0) {
      // The spares' list has room for every list made, so this push never grows it.
      s.items.clear();
      _spareItemLists.push_back(std::move(s.items));
      s.items = {};
    }
    s.id = 0;
    s.target = nullptr;
    _free.push_back(i);
  }
  _dead.clear();
  _order.erase(std::remove_if(_order.begin(), _order.end(),
                              [this](const Entry& e) {
                                const Slot& s = _slots[e.slot];
                                // Drops ended tweens, entries whose slot has a newer id, and
                                // tweens that a sequence has adopted.
                                return !s.alive || s.id != e.id || s.parent != kNoParent;
                              }),
               _order.end());
}

// Lists a matching sequence before its children. Killing it ends them too, and the caller's Alive
// test then skips their entries.
void TweenManager::MatchingIn(const Slot& sequence, const void* target, std::vector<Entry>& out) const {
  for (const Item& it : sequence.items) {
    const Slot* c = it.id ? Find(it.slot, it.id) : nullptr;
    if (!c) continue;
    if (c->target == target) out.push_back({it.slot, it.id});
    if (c->isSequence) MatchingIn(*c, target, out);
  }
}

void TweenManager::Matching(const void* target, std::vector<Entry>& out) const {
  for (const Entry& e : _order) {
    const Slot* s = Find(e.slot, e.id);
    if (!s || s->parent != kNoParent) continue;
    if (s->target == target) out.push_back(e);
    if (s->isSequence) MatchingIn(*s, target, out);
  }
}

// A sequence's list came with room for kSequenceItems; a longer one grows it once, and the list keeps that room.
void TweenManager::InsertItem(std::vector<Item>& items, Item item) {
  // upper_bound places a new item after those with the same time, so items at equal times keep the
  // order in which they were added.
  auto pos = std::upper_bound(items.begin(), items.end(), item.at,
                              [](float a, const Item& other) { return a < other.at; });
  items.insert(pos, std::move(item));
}

std::vector<TweenManager::Entry>& TweenManager::MatchList() {
  // A KillAll called from another one's callback works one depth further down, so it gets a list
  // of its own and does not clear the outer one's.
  if (_matchDepth == _matchLists.size()) _matchLists.emplace_back().reserve(_slots.size());
  std::vector<Entry>& list = _matchLists[_matchDepth];
  list.clear();
  return list;
}

namespace {
// Holds one nesting depth's match list while a KillAll or CompleteAll runs.
struct MatchDepth {
  std::size_t& depth;
  explicit MatchDepth(std::size_t& d) : depth(d) { ++depth; }
  ~MatchDepth() { --depth; }
  MatchDepth(const MatchDepth&) = delete;
  MatchDepth& operator=(const MatchDepth&) = delete;
};
}  // namespace

// Matches are collected before the first one ends, because OnKill and OnComplete may create or end
// tweens while this runs. A null target matches nothing, not the tweens without a target.
void TweenManager::KillAll(const void* target, bool complete) {
  if (!target) return;
  std::vector<Entry>& found = MatchList();
  MatchDepth depth(_matchDepth);
  Matching(target, found);
  for (const Entry& e : found) {
    if (!Alive(e.slot, e.id)) continue;
    if (complete)
      CompleteSlot(e.slot, true);
    else
      End(e.slot, true);
  }
}

void TweenManager::CompleteAll(const void* target, bool withCallbacks) {
  if (!target) return;
  std::vector<Entry>& found = MatchList();
  // Has to come after MatchList, which picks the list by the depth before this increment.
  MatchDepth depth(_matchDepth);
  Matching(target, found);
  for (const Entry& e : found)
    if (Alive(e.slot, e.id)) CompleteSlot(e.slot, withCallbacks);
}

bool TweenManager::IsTweening(const void* target) const {
  if (!target) return false;
  // Scans the slots instead of _order, so tweens inside sequences count as well.
  for (const Slot& s : _slots)
    if (s.alive && s.target == target) return true;
  return false;
}

// Ends matches without OnComplete or OnKill, as callbacks could reach an object that is going
// away. A match inside a sequence ends alone and the sequence plays on; a matching sequence takes
// its children along.
void TweenManager::Forget(const void* target) {
  if (!target) return;
  for (std::uint32_t i = 0; i < _slots.size(); ++i)
    if (_slots[i].alive && _slots[i].target == target) End(i, false);
}

void TweenManager::Clear() {
  for (std::uint32_t i = 0; i < _slots.size(); ++i)
    if (_slots[i].alive) End(i, false);
  // Within an update the slots stay put, and the outermost Update compacts them when it is done.
  if (_depth == 0) Compact();
}

// [SECTION] sequences

void TweenManager::GotoSequence(std::uint32_t i, std::int64_t pass, float t, bool callbacks) {
  Slot& s = _slots[i];
  const std::uint64_t id = s.id;
  const bool backwardPass = s.loopType == LoopType::Yoyo && pass % 2 == 1;
  // t arrives already mirrored for a backward pass. The clamp keeps overshooting eases from
  // running the timeline before 0 or past its length.
  const double time = mathf::Clamp01(Evaluate(s.ease, t)) * static_cast<double>(s.duration);

  if (pass != s.lastPass) {
    if (s.lastPass >= 0 && pass > s.lastPass) {
      // Finish the pass we were in, so its last tweens end and its last callbacks fire.
      const bool wasBackward = s.loopType == LoopType::Yoyo && s.lastPass % 2 == 1;
      if (!PlayTimeline(i, wasBackward ? 0.0 : s.duration, wasBackward, callbacks)) return;
    }
    if (s.lastPass >= 0 && s.loopType == LoopType::Restart) {
      // Only Restart jumps back to the start values. A yoyo pass begins where the last one
      // stopped, so there is nothing to put back.
      Rewind(i);
      if (!Alive(i, id)) return;
    }
    for (Item& it : s.items) it.done = false;
    s.lastPass = pass;
    // A backward pass enters the timeline at its far end, so the movement test below sees time
    // falling from there.
    s.lastTime = backwardPass ? s.duration : 0.0;
    s.backward = backwardPass;
  }
  // A nested sequence is played backwards by a yoyo parent without a pass of its own, so the direction comes
  // from the movement of the timeline.
  const bool backward = time < s.lastTime ? true : time > s.lastTime ? false : s.backward;
  if (backward != s.backward) {
    // done means finished in the current direction: ended or fired when going forward, back at its
    // start when going backward. A turn makes the flags stale.
    for (Item& it : s.items) it.done = false;
    s.backward = backward;
  }

  PlayTimeline(i, time, backward, callbacks);
}

// Moves the timeline to `time`: forward, tweens play until they end and callbacks fire as they are passed;
// backward, each tween plays back until it reaches its start and callbacks stay quiet. False when a callback
// ended the sequence.
bool TweenManager::PlayTimeline(std::uint32_t i, double time, bool backward, bool callbacks) {
  Slot& s = _slots[i];
  const std::uint64_t id = s.id;
  // Items are not added once a sequence plays, so references into the list stay valid across callbacks.
  if (!backward) {
    for (Item& it : s.items) {
      // Items are sorted by the time they were placed at, while start includes the tween's own
      // delay. A later item may thus start sooner, and the loop has to go on instead of stopping
      // here.
      if (it.done || it.start > time) continue;
      if (it.id == 0) {
        it.done = true;
        if (callbacks && it.callback) {
          it.callback();
          if (!Alive(i, id)) return false;
        }
        continue;
      }
      // An item starting at 0.5 with length 0.25 is played at local 0.25 when time reaches 1, so a
      // long frame still lands it exactly on its end.
      const bool reachedEnd = time - it.start >= it.length;
      Slot* c = nullptr;
      const ItemStep step = StartAndApply(i, id, it, std::min(time - it.start, static_cast<double>(it.length)),
                                          callbacks, c);
      if (step == ItemStep::SEQUENCE_ENDED) return false;
      if (step == ItemStep::GONE || !reachedEnd) continue;
      it.done = true;
      if (c && callbacks && c->onComplete) {
        // The child's OnComplete runs but the child is not ended: it must stay alive for the next
        // pass or for playing backward, and ends with the sequence.
        c->onComplete();
        if (!Alive(i, id)) return false;
      }
    }
  } else {
    // Goes from the last item to the first, so where two tweens write the same value the earlier
    // one has the final say while going back.
    for (std::size_t k = s.items.size(); k-- > 0;) {
      Item& it = s.items[k];
      // Skips items that lie wholly before the current time, since going backward has not reached
      // their end yet.
      if (it.done || it.id == 0 || it.start + it.length < time) continue;
      const double local = std::clamp(time - it.start, 0.0, static_cast<double>(it.length));
      Slot* c = nullptr;
      const ItemStep step = StartAndApply(i, id, it, local, callbacks, c);
      if (step == ItemStep::SEQUENCE_ENDED) return false;
      if (step == ItemStep::APPLIED && local <= 0) it.done = true;
    }
  }
  s.lastTime = time;
  return true;
}

// Starts a child when first reached, so it reads its start value after the earlier tweens have
// moved it. SEQUENCE_ENDED tells the caller to stop at once; GONE means the child had ended. c is
// looked up again after each callback and is null if that callback ended the child.
TweenManager::ItemStep TweenManager::StartAndApply(std::uint32_t i, std::uint64_t id, Item& it, double local,
                                                   bool callbacks, Slot*& c) {
  c = Find(it.slot, it.id);
  if (c && !c->started) {
    Begin(it.slot);
    if (!Alive(i, id)) return ItemStep::SEQUENCE_ENDED;
    c = Find(it.slot, it.id);
  }
  if (!c) {
    it.done = true;
    return ItemStep::GONE;
  }
  ApplyLocal(it.slot, local, callbacks);
  if (!Alive(i, id)) return ItemStep::SEQUENCE_ENDED;
  c = Find(it.slot, it.id);
  if (c && callbacks && c->onUpdate) {
    c->onUpdate();
    if (!Alive(i, id)) return ItemStep::SEQUENCE_ENDED;
    c = Find(it.slot, it.id);
  }
  return ItemStep::APPLIED;
}

// Puts every started tween of a sequence back to its start, latest first so the earliest wins; nested sequences
// forget where they were, so they play again from the top.
void TweenManager::Rewind(std::uint32_t i) {
  Slot& s = _slots[i];
  const std::uint64_t id = s.id;
  for (std::size_t k = s.items.size(); k-- > 0;) {
    Item& it = s.items[k];
    it.done = false;
    Slot* c = it.id ? Find(it.slot, it.id) : nullptr;
    // A child that never started has not read its start value, so writing it would put a
    // placeholder into the target. Children that did start stay started, and later passes repeat
    // from the same values.
    if (!c || !c->started) continue;
    if (c->isSequence)
      Rewind(it.slot);
    else
      ApplyLocal(it.slot, 0.0, false);
    if (!Alive(i, id)) return;
  }
  // A lastPass below 0 means no pass is under way, so the next GotoSequence has no old pass to
  // finish.
  s.lastPass = -1;
  s.lastTime = 0;
  s.backward = false;
}

// Moves a root tween under a sequence and copies its delay and total length into the timeline
// item. Later SetDelay or SetLoops calls on the child do not reach the item, and neither does
// growth of a nested sequence, so set a child up fully before adding it.
void TweenManager::AddToSequence(std::uint32_t seq, Tween tween, float at, const char* what) {
  Slot& s = _slots[seq];
  Slot* c = tween.Manager() == this ? Find(tween._slot, tween._id) : nullptr;
  if (!c) {
    Log::Warning(std::string(what) + ": the tween has already ended (or belongs to another engine); nothing added");
    return;
  }
  if (s.touched) {
    Log::Error(std::string(what) + ": the sequence is already playing; add its tweens before its first update");
    return;
  }
  if (c->touched || c->parent != kNoParent) {
    Log::Error(std::string(what) +
               ": the tween is already playing or inside a sequence; add a freshly created tween instead");
    return;
  }
  // Climbs from the sequence through its parents. If A already holds B, adding A to B finds A on
  // the way up and is refused; a cycle would make Rewind and PlayTimeline recurse without end.
  for (std::int32_t p = static_cast<std::int32_t>(seq); p != kNoParent; p = _slots[p].parent) {
    if (static_cast<std::uint32_t>(p) == tween._slot) {
      Log::Error(std::string(what) + ": a sequence cannot contain itself");
      return;
    }
  }
  if (c->loops < 0) {
    Log::Warning(std::string(what) + ": endless loops inside a sequence play once; loop the sequence instead");
    c->loops = 1;
  }
  c->parent = static_cast<std::int32_t>(seq);
  // The child leaves the root count but keeps its _order entry until Compact, which the mismatch
  // between the two sizes triggers.
  --_alive;
  Item item;
  item.at = std::max(at, 0.0f);
  // Placed at 1 with delay 0.25, duration 0.5 and 2 loops, the item starts at 1.25, has length 1
  // and stretches the timeline to at least 2.25.
  item.start = item.at + c->delay;
  item.length = static_cast<float>(Length(*c));
  item.slot = tween._slot;
  item.id = tween._id;
  s.duration = std::max(s.duration, item.start + item.length);
  // Join uses the placement time without the delay, so a tween joined to that example is placed at
  // 1, not 1.25.
  s.lastAt = item.at;
  InsertItem(s.items, std::move(item));
}

void TweenManager::AddCallback(std::uint32_t seq, float at, std::function<void()> callback, const char* what) {
  Slot& s = _slots[seq];
  if (s.touched) {
    Log::Error(std::string(what) + ": the sequence is already playing; add its callbacks before its first update");
    return;
  }
  Item item;
  // The item keeps the id that marks it as a callback, and lastAt is left alone, so a Join after a
  // callback still lines up with the last tween.
  item.at = item.start = std::max(at, 0.0f);
  item.callback = std::move(callback);
  s.duration = std::max(s.duration, item.at);
  InsertItem(s.items, std::move(item));
}

// [SECTION] handles

TweenManager* Tween::Manager() const { return TweenManager::IsLive(_manager) ? _manager : nullptr; }

bool Tween::IsActive() const {
  TweenManager* m = Manager();
  return m && m->Find(_slot, _id);
}

bool Tween::IsPlaying() const {
  TweenManager* m = Manager();
  auto* s = m ? m->Find(_slot, _id) : nullptr;
  return s && s->started;
}

// Declares m and s for the calling method and returns the fallback when the manager is gone or the
// tween has ended. Void methods pass an empty fallback.
#define GD_TWEEN_SLOT_OR(fallback)             \
  TweenManager* m = Manager();                 \
  auto* s = m ? m->Find(_slot, _id) : nullptr; \
  if (!s) return fallback

Tween Tween::SetEase(Ease ease) {
  GD_TWEEN_SLOT_OR(*this);
  s->ease = ease;
  return *this;
}

Tween Tween::SetDelay(float seconds) {
  GD_TWEEN_SLOT_OR(*this);
  s->delay = std::max(seconds, 0.0f);
  // Once the tween has been updated or started, a new delay is stored but no longer changes the
  // waiting time.
  if (!s->touched) s->delayLeft = s->delay;
  return *this;
}

Tween Tween::SetLoops(int count, LoopType type) {
  GD_TWEEN_SLOT_OR(*this);
  // Any negative count becomes -1 and 0 becomes 1, so the rest of the code meets only -1 or a
  // positive number.
  s->loops = count < 0 ? -1 : std::max(count, 1);
  s->loopType = type;
  return *this;
}

Tween Tween::SetUpdate(bool unscaled) {
  GD_TWEEN_SLOT_OR(*this);
  s->unscaled = unscaled;
  return *this;
}

Tween Tween::SetRelative(bool relative) {
  GD_TWEEN_SLOT_OR(*this);
  s->relative = relative;
  return *this;
}

Tween Tween::SetTarget(const void* target) {
  GD_TWEEN_SLOT_OR(*this);
  s->target = target;
  return *this;
}

Tween Tween::OnUpdate(std::function<void()> callback) {
  GD_TWEEN_SLOT_OR(*this);
  s->onUpdate = std::move(callback);
  return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) {
  GD_TWEEN_SLOT_OR(*this);
  s->onComplete = std::move(callback);
  return *this;
}

Tween Tween::OnKill(std::function<void()> callback) {
  GD_TWEEN_SLOT_OR(*this);
  s->onKill = std::move(callback);
  return *this;
}

// Without complete, the value stays where the last update left it and only OnKill runs. The slot
// is freed by a later Compact.
void Tween::Kill(bool complete) {
  GD_TWEEN_SLOT_OR();
  if (complete)
    m->CompleteSlot(_slot, true);
  else
    m->End(_slot, true);
}

void Tween::Complete(bool withCallbacks) {
  GD_TWEEN_SLOT_OR();
  m->CompleteSlot(_slot, withCallbacks);
}

float Tween::Duration() const {
  GD_TWEEN_SLOT_OR(0.0f);
  return s->duration;
}

int Tween::Loops() const {
  GD_TWEEN_SLOT_OR(0);
  return s->loops;
}

int Tween::CompletedLoops() const {
  GD_TWEEN_SLOT_OR(0);
  if (s->duration <= 0) return 0;
  // With duration 0.5 and 1.2 s played this gives 2. Only Advance adds to played, so a tween
  // driven by a sequence reports 0.
  auto n = static_cast<int>(std::floor(s->played / s->duration));
  return s->loops > 0 ? std::min(n, s->loops) : n;
}

Ease Tween::ease() const {
  GD_TWEEN_SLOT_OR(kDefaultEase);
  return s->ease;
}

const void* Tween::target() const {
  GD_TWEEN_SLOT_OR(nullptr);
  return s->target;
}

Sequence Sequence::Append(Tween tween) {
  GD_TWEEN_SLOT_OR(*this);
  // The sequence's duration is the current end of its timeline, trailing intervals included.
  m->AddToSequence(_slot, tween, s->duration, "Sequence::Append");
  return *this;
}

Sequence Sequence::Insert(float atTime, Tween tween) {
  GD_TWEEN_SLOT_OR(*this);
  m->AddToSequence(_slot, tween, atTime, "Sequence::Insert");
  return *this;
}

Sequence Sequence::Join(Tween tween) {
  GD_TWEEN_SLOT_OR(*this);
  m->AddToSequence(_slot, tween, s->lastAt, "Sequence::Join");
  return *this;
}

Sequence Sequence::AppendInterval(float seconds) {
  GD_TWEEN_SLOT_OR(*this);
  if (s->touched) {
    Log::Error("Sequence::AppendInterval: the sequence is already playing; add intervals before its first update");
    return *this;
  }
  // An interval is no item; it only moves the end, so the next Append starts later and a trailing
  // one adds a pause to each pass.
  s->duration += std::max(seconds, 0.0f);
  return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> callback) {
  GD_TWEEN_SLOT_OR(*this);
  m->AddCallback(_slot, s->duration, std::move(callback), "Sequence::AppendCallback");
  return *this;
}

Sequence Sequence::InsertCallback(float atTime, std::function<void()> callback) {
  GD_TWEEN_SLOT_OR(*this);
  m->AddCallback(_slot, atTime, std::move(callback), "Sequence::InsertCallback");
  return *this;
}

#undef GD_TWEEN_SLOT_OR

}  // namespace gd
