// Async tasks: eager coroutines that may wait on the wall clock and await one another.
//
//   Task<int> Load() { co_await Delay(0.5f); co_return 7; }
//   Task<> Run() { int v = co_await Load(); ... }
//   Run();   // fire and forget: the frame frees itself when it finishes
//
// A task runs at once up to its first wait. Delays are resumed by the frame loop on the main thread. The result
// lives in a shared state, so a Task object may be dropped, kept or awaited in any order.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/core/BlockPool.h"
#include "platform/time/Coroutine.h"

namespace gd {

namespace task_detail {

struct StateBase {
  bool done = false;
  coro::coroutine_handle<> continuation;
};
template <class T>
struct State : StateBase {
  std::optional<T> value;
};
template <>
struct State<void> : StateBase {};

// Every live task frame, so the engine can free the ones still waiting when it shuts down.
void RegisterFrame(coro::coroutine_handle<> h);
void UnregisterFrame(coro::coroutine_handle<> h);

template <class T>
struct PromiseBase {
  // Frames and results come from the block pool: tasks start during play (a car's speed change, a tap's wait).
  static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { BlockPool::Release(block, size); }
  std::shared_ptr<State<T>> state = std::allocate_shared<State<T>>(PoolAllocator<State<T>>{});
  coro::coroutine_handle<> self;

  coro::suspend_never initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    coro::coroutine_handle<> await_suspend(coro::coroutine_handle<P> h) noexcept {
      std::shared_ptr<State<T>> s = h.promise().state;
      s->done = true;
      coro::coroutine_handle<> next = std::exchange(s->continuation, {});
      h.destroy();
      return next ? next : coro::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() { std::terminate(); }
};

}  // namespace task_detail

template <class T = void>
class [[nodiscard]] Task {
 public:
  struct promise_type : task_detail::PromiseBase<T> {
    promise_type() {
      this->self = coro::coroutine_handle<promise_type>::from_promise(*this);
      task_detail::RegisterFrame(this->self);
    }
    ~promise_type() { task_detail::UnregisterFrame(this->self); }
    Task get_return_object() { return Task(this->state); }
    template <class U>
    void return_value(U&& v) {
      this->state->value.emplace(std::forward<U>(v));
    }
  };

  Task() = default;
  bool done() const { return _state && _state->done; }
  const T& result() const { return *_state->value; }

  bool await_ready() const noexcept { return !_state || _state->done; }
  void await_suspend(coro::coroutine_handle<> h) { _state->continuation = h; }
  T await_resume() { return std::move(*_state->value); }

 private:
  explicit Task(std::shared_ptr<task_detail::State<T>> s) : _state(std::move(s)) {}
  std::shared_ptr<task_detail::State<T>> _state;
};

template <>
class [[nodiscard]] Task<void> {
 public:
  struct promise_type : task_detail::PromiseBase<void> {
    promise_type() {
      this->self = coro::coroutine_handle<promise_type>::from_promise(*this);
      task_detail::RegisterFrame(this->self);
    }
    ~promise_type() { task_detail::UnregisterFrame(this->self); }
    Task get_return_object() { return Task(this->state); }
    void return_void() {}
  };

  Task() = default;
  bool done() const { return !_state || _state->done; }

  bool await_ready() const noexcept { return !_state || _state->done; }
  void await_suspend(coro::coroutine_handle<> h) { _state->continuation = h; }
  void await_resume() {}

 private:
  explicit Task(std::shared_ptr<task_detail::State<void>> s) : _state(std::move(s)) {}
  std::shared_ptr<task_detail::State<void>> _state;
};

// Waits `seconds` on the wall clock (simulated in headless runs); resumes on the main thread from the frame loop.
struct Delay {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Frees every task frame still waiting (engine shutdown). Their results never arrive.
void DestroyPendingTasks();
std::size_t PendingTaskCount();

}  // namespace gd
