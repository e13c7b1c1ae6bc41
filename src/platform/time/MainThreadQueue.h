// Work posted from background threads (an HTTP fetch finishing) to run on the main thread at the next frame.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace gd {

class MainThreadQueue {
 public:
  // Safe from any thread.
  void Post(std::function<void()> work);
  // The same for work that belongs to `owner`, which may go before the work runs: Forget(owner) drops it.
  void Post(const void* owner, std::function<void()> work);
  // Main thread: runs everything posted so far, in posting order. Work posted while draining waits for the next call.
  void Drain();
  // Main thread: drops the work `owner` posted that has not run, also what a drain under way has yet to reach. An
  // owner calls it as it goes, so its posted work may hold it by plain pointer.
  void Forget(const void* owner);
  bool Empty();

 private:
  struct Work {
    const void* owner = nullptr;
    std::function<void()> run;
  };
  std::mutex _mutex;
  std::vector<Work> _queue;
  std::vector<Work> _running;  // the drain under way's, touched by the main thread only
};

// The current engine's queue (defined beside Engine::Current), for code that needs the queue and not the engine.
MainThreadQueue& CurrentMainThread();

}  // namespace gd
