#include "platform/time/MainThreadQueue.h"

#include <algorithm>

namespace gd {

void MainThreadQueue::Post(std::function<void()> work) { Post(nullptr, std::move(work)); }

void MainThreadQueue::Post(const void* owner, std::function<void()> work) {
  std::lock_guard<std::mutex> lock(_mutex);
  _queue.push_back({owner, std::move(work)});
}

void MainThreadQueue::Drain() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_queue.empty()) return;
    _running.swap(_queue);
  }
  // By index, and each taken out before it runs: a work may Forget an owner whose later work is still here.
  for (std::size_t i = 0; i < _running.size(); ++i)
    if (std::function<void()> run = std::move(_running[i].run)) run();
  _running.clear();
}

void MainThreadQueue::Forget(const void* owner) {
  if (!owner) return;
  for (Work& w : _running)
    if (w.owner == owner) w.run = nullptr;
  std::lock_guard<std::mutex> lock(_mutex);
  std::erase_if(_queue, [owner](const Work& w) { return w.owner == owner; });
}

bool MainThreadQueue::Empty() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _queue.empty();
}

}  // namespace gd
