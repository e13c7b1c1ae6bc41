// One file written on a thread of its own, so a frame never waits for the disk (a save's fsyncs take from a tenth of
// a millisecond to a few hundred on a busy disk). Not used in the browser, which has no threads here.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/storage/JsonFile.h"

namespace gd {

class MainThreadQueue;

class BackgroundWriter {
 public:
  // How one write ended: `error` names the step and the reason when it failed.
  struct Outcome {
    bool ok = true;
    std::string error;
  };

  explicit BackgroundWriter(std::filesystem::path target);
  // Waits for the text handed over last to land (or fail), then stops the thread.
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Hands over the whole new content and returns at once; WriteFileAtomically runs on the writer's thread. A text
  // handed over while another is being written waits; a newer one replaces it unwritten, so an older text never
  // lands after a newer one. `beforeRename` is the test seam of WriteFileAtomically.
  void Write(std::string_view text, const BeforeRenameHook& beforeRename = {});
  // Blocks until every text handed over has landed or failed.
  void Wait();
  // The outcomes of the writes finished since the last call, oldest first.
  std::vector<Outcome> TakeOutcomes();
  // After each finished write, `notify` is posted to `queue` as `owner`'s work (nullptr: nothing is posted). Safe to
  // change at any time: once it returns, the writer no longer touches the previous queue.
  void NotifyOn(MainThreadQueue* queue, const void* owner, std::function<void()> notify);

 private:
  void Run();

  const std::filesystem::path _target;
  std::mutex _mutex;
  std::condition_variable _wake, _idle;
  struct Pending {
    std::string text;
    BeforeRenameHook beforeRename;
  };
  std::optional<Pending> _pending;
  bool _writing = false;
  bool _stopping = false;
  std::vector<Outcome> _outcomes;
  MainThreadQueue* _queue = nullptr;
  const void* _owner = nullptr;
  std::function<void()> _notify;
  std::thread _thread;  // last: starts once the members above exist
};

}  // namespace gd
