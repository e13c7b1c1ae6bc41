#include "platform/time/Task.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Current.h"
#include "platform/time/Routine.h"
#include "platform/time/Time.h"

namespace gd {
namespace task_detail {

static std::vector<coro::coroutine_handle<>>& Frames() {
  static std::vector<coro::coroutine_handle<>> frames;
  return frames;
}

void RegisterFrame(coro::coroutine_handle<> h) { Frames().push_back(h); }

void UnregisterFrame(coro::coroutine_handle<> h) {
  auto& f = Frames();
  auto it = std::find(f.begin(), f.end(), h);
  if (it != f.end()) f.erase(it);
}

}  // namespace task_detail

void Delay::await_suspend(coro::coroutine_handle<> h) const {
  CurrentRoutines().ResumeAtWallTime(h, CurrentTime().wallTime + seconds);
}

void DestroyPendingTasks() {
  auto& f = task_detail::Frames();
  // Destroying a frame unregisters it (and may drop other tasks' last owners), so take one at a time.
  while (!f.empty()) {
    coro::coroutine_handle<> h = f.back();
    h.destroy();
  }
}

std::size_t PendingTaskCount() { return task_detail::Frames().size(); }

}  // namespace gd
