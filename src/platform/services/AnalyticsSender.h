// Sends the queued analytics lines to a collector: each batch is one POST of JSON lines (application/x-ndjson) to
// the collector's URL, through the HTTP transport on a worker thread (fetch in the browser), and the answer is
// taken on the main thread, so no frame waits for the network.
//
//   answer                                 what happens
//   2xx                                    the batch leaves the queue; the next one goes at once
//   429                                    waits as Retry-After says (seconds or an HTTP date; 60 s when unreadable,
//                                          at most an hour), then sends the same batch again
//   other status, timeout, no connection   waits 1 s, 2 s, 4 s ... (at most 5 min), then sends it again
//
// A batch sent again keeps its lines' ids, so the store drops what it had already taken. Sending starts on Flush
// (the game calls it at each level's end) and goes on by itself until the queue is empty; FlushAtExit sends what it
// can within a few seconds on the calling thread; FlushKeepAlive (browser: the page is being hidden) hands the
// front of the queue to a request the browser finishes even if the page goes away.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/services/AnalyticsQueue.h"
#include "platform/services/Async.h"
#include "platform/services/HttpTransport.h"
#include "platform/time/Task.h"

namespace gd {

// Where analytics go beyond the file: set by the host (--analytics URL, "analytics.json" in the data folder, or
// the page's setting). Empty: nowhere, and nothing touches the network.
struct AnalyticsDelivery {
  std::string url;
  double timeoutSeconds = 10;

  static void Set(AnalyticsDelivery delivery);
  static const AnalyticsDelivery& Current();
  // Browser: sets the collector from the page's setting (Module.analyticsUrl, web/page.js); a URL that is not
  // http(s) is logged as an error and ignored. Elsewhere it does nothing.
  static void SetFromPage();
};

// Only http:// and https:// URLs with a host are taken; false with `error` saying why (without the URL's
// credentials).
bool CheckCollectorUrl(const std::string& url, std::string& error);

// The settings file that names the collector (in the data folder, "analytics.json"):
//   {"url": "http://127.0.0.1:8123/?query=...", "timeoutSeconds": 10}
// "url" is required. Absent: false with no error; malformed: false with `error` naming the file and field.
bool ReadAnalyticsFile(const std::string& path, AnalyticsDelivery& out, std::string& error);

struct AnalyticsSenderOptions {
  std::size_t batchEvents = 500;
  std::size_t batchBytes = 256 * 1024;
  double firstBackoffSeconds = 1;
  double maxBackoffSeconds = 300;
  double maxRetryAfterSeconds = 3600;
};

class AnalyticsSender {
 public:
  // `http` null: nothing is sent (a build without HTTP), said once.
  AnalyticsSender(AnalyticsQueue& queue, AnalyticsDelivery delivery, std::shared_ptr<HttpTransport> http,
                  AnalyticsSenderOptions options = {});
  // Cancels a request that is out and waits for its thread; its lines stay queued.
  ~AnalyticsSender();
  AnalyticsSender(const AnalyticsSender&) = delete;
  AnalyticsSender& operator=(const AnalyticsSender&) = delete;

  // Main thread: starts sending unless a request is out or a wait runs (which ends in sending anyway).
  void Flush();
  // Sends on this thread until the queue is empty, a request fails or `seconds` have passed; a request already
  // out is waited for first. True when the queue is empty.
  bool FlushAtExit(double seconds = 5);
  // Browser: sends the front of the queue (at most 60 KB, a keep-alive request's limit) with fetch's keepalive.
  // Its lines stay queued until the answer comes, so a page that dies first sends them again, same ids, next time.
  void FlushKeepAlive();

  // Figures of this run.
  std::uint64_t delivered() const { return _delivered; }
  std::uint64_t requests() const { return _requests; }
  std::uint64_t failures() const { return _failures; }
  bool busy() const { return _state->running; }
  double nextWaitSeconds() const { return _nextWait; }  // the wait before the last retry

 private:
  struct Batch {
    std::uint64_t lastSeq = 0;
    std::size_t count = 0;
    std::string body;
  };
  // Shared with the running loop, so a sender destroyed mid-wait is never touched again.
  struct LoopState {
    bool alive = true;
    bool running = false;
  };

  Batch NextBatch(std::size_t maxBytes) const;
  Async<HttpResponse> Send(const Batch& batch);
  // How an answer ends: true when the batch was taken; else `wait` is the pause before trying again.
  bool TakeAnswer(const Batch& batch, const HttpResponse& response, double& wait);
  Task<> Loop(std::shared_ptr<LoopState> state);

  AnalyticsQueue& _queue;
  AnalyticsDelivery _delivery;
  std::shared_ptr<HttpTransport> _http;
  AnalyticsSenderOptions _options;
  std::shared_ptr<LoopState> _state = std::make_shared<LoopState>();
  std::shared_ptr<std::atomic<bool>> _cancel = std::make_shared<std::atomic<bool>>(false);
  std::thread _worker;
  Async<HttpResponse> _out;  // the request that is out, if any
  bool _outPending = false;
  Batch _outBatch;
  double _backoff = 0;
  double _nextWait = 0;
  [[maybe_unused]] bool _warned = false;  // no HTTP client (said once); the browser always has fetch
  std::uint64_t _delivered = 0, _requests = 0, _failures = 0;
};

}  // namespace gd
