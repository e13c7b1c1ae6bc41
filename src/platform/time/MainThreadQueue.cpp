/*
 * Hands callbacks from posting threads to the draining one through a locked queue that Drain swaps
 * out whole.
 */
#include "platform/time/MainThreadQueue.h"

namespace gd {

void MainThreadQueue::Post(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(_mutex);
  _queue.push_back(std::move(work));
}

void MainThreadQueue::Drain() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_queue.empty()) return;
    _running.swap(_queue);
  }
  // The lock is released by now, so a callback may call Post without deadlocking.
  for (auto& w : _running)
    if (w) w();
  _running.clear();
}

bool MainThreadQueue::Empty() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _queue.empty();
}

}  // namespace gd
