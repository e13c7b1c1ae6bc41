// The handle of a service operation that may finish on any thread and always continues on the main thread.
//
//   Async<DependencyStatus> check = client.CheckDependencies();
//   AsyncResult<DependencyStatus> r = co_await check;   // inside a gd::Task: resumes at a main-thread-queue drain
//
// The producer keeps a copy and calls Finish once, from any thread. Whoever awaits is resumed from the engine's
// main-thread queue (never inline, even when the operation had already finished), so game code only ever runs on
// the main thread. If the awaiting task is freed first (engine shutdown) or the producer abandons the operation
// (its client went away), nobody is resumed and nothing is posted to a queue that no longer exists.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/time/Coroutine.h"
#include "platform/time/MainThreadQueue.h"

namespace gd {

// How an operation ended.
enum class AsyncStatus { Completed, Faulted, Cancelled };

struct NoValue {};

template <class T = NoValue>
struct AsyncResult {
  AsyncStatus status = AsyncStatus::Completed;
  T value{};
  std::string error;  // why it faulted or was cancelled

  bool IsCompleted() const { return status == AsyncStatus::Completed; }
  bool IsFaulted() const { return status == AsyncStatus::Faulted; }
  bool IsCanceled() const { return status == AsyncStatus::Cancelled; }
};

template <class T = NoValue>
class Async {
 public:
  Async() : _state(std::make_shared<State>()) {}

  static Async Done(T value) {
    Async a;
    a.Finish({AsyncStatus::Completed, std::move(value), {}});
    return a;
  }

  // Any thread. Only the first call counts.
  void Finish(AsyncResult<T> result) const {
    std::lock_guard<std::mutex> lock(_state->mutex);
    if (_state->result) return;
    _state->result = std::move(result);
    if (_state->waiter && _state->queue) PostResume(_state);
  }
  // Any thread: whoever waits is never resumed (the producer is going away).
  void Abandon() const {
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->abandoned = true;
    _state->waiter = {};
    _state->queue = nullptr;
  }

  bool IsFinished() const {
    std::lock_guard<std::mutex> lock(_state->mutex);
    return _state->result.has_value();
  }
  // The result once finished; a default (completed) result before.
  AsyncResult<T> Result() const {
    std::lock_guard<std::mutex> lock(_state->mutex);
    return _state->result ? *_state->result : AsyncResult<T>{};
  }

 private:
  struct State {
    std::mutex mutex;
    std::optional<AsyncResult<T>> result;
    bool abandoned = false;
    coro::coroutine_handle<> waiter;
    MainThreadQueue* queue = nullptr;  // where the waiter resumes; cleared once nobody may be resumed
  };

  // Called with the state's lock held.
  static void PostResume(const std::shared_ptr<State>& state) {
    state->queue->Post([state] {
      coro::coroutine_handle<> h;
      {
        std::lock_guard<std::mutex> lock(state->mutex);
        h = std::exchange(state->waiter, {});
        state->queue = nullptr;
      }
      if (h) h.resume();
    });
  }

  struct Awaiter {
    std::shared_ptr<State> state;
    coro::coroutine_handle<> self;

    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<> h) {
      self = h;
      MainThreadQueue& queue = CurrentMainThread();
      std::lock_guard<std::mutex> lock(state->mutex);
      if (state->abandoned) return;  // stays suspended until the engine frees it
      state->waiter = h;
      state->queue = &queue;
      if (state->result) PostResume(state);
    }
    AsyncResult<T> await_resume() {
      std::lock_guard<std::mutex> lock(state->mutex);
      return *state->result;
    }
    ~Awaiter() {
      // The waiting frame is being freed (engine shutdown): forget it, so a late Finish posts nothing.
      if (!state) return;
      std::lock_guard<std::mutex> lock(state->mutex);
      if (self && state->waiter == self) {
        state->waiter = {};
        state->queue = nullptr;
      }
    }
  };

 public:
  Awaiter operator co_await() const { return Awaiter{_state, {}}; }

 private:
  std::shared_ptr<State> _state;
};

}  // namespace gd
