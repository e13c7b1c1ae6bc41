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
  // Main thread: runs everything posted so far, in posting order. Work posted while draining waits for the next call.
  void Drain();
  bool Empty();

 private:
  std::mutex _mutex;
  std::vector<std::function<void()>> _queue;
  std::vector<std::function<void()>> _running;
};

// The current engine's queue (defined beside Engine::Current), for code that needs the queue and not the engine.
MainThreadQueue& CurrentMainThread();

}  // namespace gd
