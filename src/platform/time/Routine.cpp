/*
 * Runs coroutines across frames: each co_await records in the promise what the routine waits for,
 * and ResumeDue checks those records and resumes the routines that are due. Start takes the
 * coroutine frame over from the Routine, and the scheduler destroys it once it has finished or
 * been stopped. Stopping only marks an entry dead; Compact frees it, at once or at the end of a
 * resume pass. Wall-clock waits sit in a separate list of handles that are resumed once and not
 * owned.
 */
#include "platform/time/Routine.h"

#include <algorithm>
#include <new>

#include "platform/core/BlockPool.h"
#include "platform/engine/Current.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace gd {

void* RoutineFrames::Allocate(std::size_t size) { return BlockPool::Allocate(size); }
void RoutineFrames::Release(void* block, std::size_t size) noexcept { BlockPool::Release(block, size); }

// Frame steps are floats: 0.02 s frames add up to slightly less than a round wait, which must still be over.
constexpr double kClockTolerance = 1e-5;

// The deadline is fixed when the wait begins: at time 10, a wait of 0.5 gives until = 10.5. Even a
// wait of zero suspends, until a later frame.
coro::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
  wait = {RoutineWait::Kind::GameTime, CurrentTime().time + w.seconds};
  return {};
}
coro::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
  wait = {RoutineWait::Kind::UnscaledTime, CurrentTime().unscaledTime + w.seconds};
  return {};
}
coro::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = {RoutineWait::Kind::NextFrame, 0};
  return {};
}

RoutineScheduler::RoutineScheduler(const Time& time) : _time(time) {
  _entries.reserve(kRoutineRoom);
  _wallWaits.reserve(kRoutineRoom);
  _dueWallWaits.reserve(kRoutineRoom);
}

RoutineScheduler::~RoutineScheduler() {
  // Wall-clock handles are left alone: their frames belong to whoever asked for the wait.
  for (Entry& e : _entries)
    if (e.handle) e.handle.destroy();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  h.resume();  // runs up to its first wait
  // A routine that never waits gets no entry, and its caller gets a handle with id 0, which tests
  // false.
  if (h.done()) {
    h.destroy();
    return {};
  }
  std::uint64_t id = _nextId++;
  _entries.push_back({h, owner, id, _time.frameCount, false});
  return {id};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (Entry& e : _entries)
    if (e.id == handle.id) e.dead = true;
  // During a resume pass the routine being stopped may be the one now running, whose frame must
  // not be destroyed under it.
  if (!_resuming) Compact();
}

void RoutineScheduler::StopOwnedBy(const Component* owner) {
  for (Entry& e : _entries)
    if (e.owner == owner) e.dead = true;
  if (!_resuming) Compact();
}

void RoutineScheduler::StopOwnedBy(const GameObject* object) {
  // Follows the owner pointer of every entry that has one, so an owner must stay valid while its
  // entry is listed.
  for (Entry& e : _entries)
    if (e.owner && e.owner->gameObject() == object) e.dead = true;
  if (!_resuming) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.id == handle.id && !e.dead; });
}

std::size_t RoutineScheduler::RunningCount() const {
  return static_cast<std::size_t>(std::count_if(_entries.begin(), _entries.end(), [](auto& e) { return !e.dead; }));
}

void RoutineScheduler::ResumeAtWallTime(coro::coroutine_handle<> h, double wallTime) {
  _wallWaits.push_back({h, wallTime, _time.frameCount});
}

bool RoutineScheduler::Due(const Entry& e) const {
  if (e.frame >= _time.frameCount) return false;  // never in the frame the wait began
  const RoutineWait& w = e.handle.promise().wait;
  switch (w.kind) {
    // With the tolerance, a deadline of 10.5 is met from 10.49999 on.
    case RoutineWait::Kind::GameTime: return _time.time >= w.until - kClockTolerance;
    case RoutineWait::Kind::UnscaledTime: return _time.unscaledTime >= w.until - kClockTolerance;
    default: return true;
  }
}

void RoutineScheduler::ResumeDue() {
  // Holds Compact off, so the list can only grow and index i still names the same entry after a
  // resume.
  _resuming = true;
  // Routines started while resuming wait for the next frame: only the ones present now are looked at.
  std::size_t n = _entries.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (_entries[i].dead || !Due(_entries[i])) continue;
    Routine::Handle h = _entries[i].handle;
    h.resume();
    // The vector may have grown during resume; index again.
    Entry& e = _entries[i];
    // Any new wait began in this frame, so Due refuses it until the next one.
    e.frame = _time.frameCount;
    if (h.done()) e.dead = true;
  }
  // Wall-clock waits, in the order they were asked for.
  _dueWallWaits.clear();
  // Due waits are set apart before any is resumed, since a resumed coroutine may add to
  // _wallWaits. The rest slide down in order: if only the second of three is due, the first and
  // third stay and kept is 2.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < _wallWaits.size(); ++i) {
    WallWait& w = _wallWaits[i];
    if (w.frame < _time.frameCount && _time.wallTime >= w.until - kClockTolerance) _dueWallWaits.push_back(w);
    else _wallWaits[kept++] = w;
  }
  _wallWaits.resize(kept);
  for (WallWait& w : _dueWallWaits) w.handle.resume();
  _dueWallWaits.clear();
  _resuming = false;
  Compact();
}

// Live entries keep their order: for A, dead B, C, it destroys B's frame, moves C to index 1 and
// shrinks the list to 2.
void RoutineScheduler::Compact() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < _entries.size(); ++i) {
    if (_entries[i].dead) {
      _entries[i].handle.destroy();
    } else {
      _entries[kept++] = _entries[i];
    }
  }
  _entries.resize(kept);
}

}  // namespace gd
