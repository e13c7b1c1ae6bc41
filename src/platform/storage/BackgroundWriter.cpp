#include "platform/storage/BackgroundWriter.h"

#include <utility>

#include "platform/core/Memory.h"
#include "platform/time/MainThreadQueue.h"

namespace gd {

BackgroundWriter::BackgroundWriter(std::filesystem::path target)
    : _target(std::move(target)), _thread([this] { Run(); }) {}

BackgroundWriter::~BackgroundWriter() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopping = true;
  }
  _wake.notify_one();
  _thread.join();
}

void BackgroundWriter::Write(std::string_view text, const BeforeRenameHook& beforeRename) {
  {
    // The copy is freed on the writer's thread, at a moment that depends on the disk: it stays out of the heap
    // figures, so a headless run reports the same ones every time.
    memory::UncountedScope uncounted;
    Pending job{std::string(text), beforeRename};
    std::lock_guard<std::mutex> lock(_mutex);
    _pending = std::move(job);
  }
  _wake.notify_one();
}

void BackgroundWriter::Wait() {
  std::unique_lock<std::mutex> lock(_mutex);
  _idle.wait(lock, [this] { return !_pending && !_writing; });
}

std::vector<BackgroundWriter::Outcome> BackgroundWriter::TakeOutcomes() {
  std::lock_guard<std::mutex> lock(_mutex);
  return std::exchange(_outcomes, {});
}

void BackgroundWriter::NotifyOn(MainThreadQueue* queue, const void* owner, std::function<void()> notify) {
  std::lock_guard<std::mutex> lock(_mutex);
  _queue = queue;
  _owner = owner;
  _notify = std::move(notify);
}

void BackgroundWriter::Run() {
  memory::UncountedScope uncounted;  // what the writer allocates comes and goes at the disk's pace
  std::unique_lock<std::mutex> lock(_mutex);
  for (;;) {
    _wake.wait(lock, [this] { return _pending || _stopping; });
    if (!_pending) return;  // stopping, and the last text has landed
    Pending job = std::move(*_pending);
    _pending.reset();
    _writing = true;
    lock.unlock();
    Outcome outcome;
    outcome.ok = WriteFileAtomically(_target, job.text, outcome.error, job.beforeRename);
    lock.lock();
    _writing = false;
    _outcomes.push_back(std::move(outcome));
    // Posted under the lock, so NotifyOn(nullptr) is a clean cut: no post reaches a queue after it.
    if (_queue && _notify) _queue->Post(_owner, _notify);
    _idle.notify_all();
  }
}

}  // namespace gd
