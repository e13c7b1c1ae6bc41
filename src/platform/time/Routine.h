// Timed routines: coroutines owned by a component, resumed by the frame loop after a wait.
//
//   Routine Blink(Light* l) {
//     co_await WaitForSeconds{0.5f};   // game time
//     co_await NextFrame{};
//   }
//   component->StartRoutine(Blink(light));
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "platform/time/Coroutine.h"

namespace gd {

class Component;
class GameObject;

struct WaitForSeconds {
  float seconds;
};
struct WaitForSecondsRealtime {
  float seconds;
};
struct NextFrame {};

struct RoutineWait {
  enum class Kind { None, GameTime, UnscaledTime, NextFrame } kind = Kind::None;
  double until = 0;
};

// Where routine frames come from: blocks of a few sizes, recycled instead of given back, so deferred calls and
// timed routines started during play allocate nothing once the game has had its most at once. (Sanitizer builds
// take each frame from the heap, so a frame used after its end is still caught.)
struct RoutineFrames {
  static void* Allocate(std::size_t size);
  static void Release(void* block, std::size_t size) noexcept;
};

class Routine {
 public:
  struct promise_type {
    static void* operator new(std::size_t size) { return RoutineFrames::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { RoutineFrames::Release(block, size); }
    RoutineWait wait;
    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
    coro::suspend_always await_transform(WaitForSeconds w);
    coro::suspend_always await_transform(WaitForSecondsRealtime w);
    coro::suspend_always await_transform(NextFrame);
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : _h(h) {}
  Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (_h) _h.destroy();
      _h = std::exchange(o._h, {});
    }
    return *this;
  }
  ~Routine() {
    if (_h) _h.destroy();
  }
  Handle Release() { return std::exchange(_h, {}); }

 private:
  Handle _h;
};

struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

struct Time;

// Runs every timed routine and wall-clock wait of one engine.
class RoutineScheduler {
 public:
  // Starts with room for kRoutineRoom routines and as many wall-clock waits at once (the game's busiest moment
  // holds seven), so a deferred call in play does not grow the lists.
  static constexpr std::size_t kRoutineRoom = 32;
  explicit RoutineScheduler(const Time& time);
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopOwnedBy(const Component* owner);
  void StopOwnedBy(const GameObject* object);
  bool IsRunning(RoutineHandle handle) const;
  std::size_t RunningCount() const;

  // Resumes `h` on the main thread once the wall clock reaches `wallTime` (never in the frame it was asked).
  void ResumeAtWallTime(coro::coroutine_handle<> h, double wallTime);
  std::size_t PendingWallWaits() const { return _wallWaits.size(); }

  // Frame-loop step: resume every routine and wall-clock wait whose wait is over.
  void ResumeDue();

 private:
  struct Entry {
    Routine::Handle handle;
    Component* owner;
    std::uint64_t id;
    std::uint64_t frame;  // frame in which the current wait began
    bool dead;
  };
  struct WallWait {
    coro::coroutine_handle<> handle;
    double until;
    std::uint64_t frame;
  };
  bool Due(const Entry& e) const;
  void Compact();

  const Time& _time;
  std::vector<Entry> _entries;
  std::vector<WallWait> _wallWaits;
  std::vector<WallWait> _dueWallWaits;
  std::uint64_t _nextId = 1;
  bool _resuming = false;
};

}  // namespace gd
