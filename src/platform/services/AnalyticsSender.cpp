/*
 * Checks and stores the collector's address, then moves queued lines to it batch by batch. Flush
 * starts the Loop coroutine, which cuts a batch from the queue's front, hands it to Send and
 * suspends; the answer comes from a worker thread, or in the browser from a JavaScript callback
 * matched by request id, and resumes it on the main thread. TakeAnswer then either acknowledges
 * the batch or sets the pause before the next try. Lines leave the queue only through that
 * acknowledgement, so an interrupted request loses nothing here. FlushAtExit retires the loop
 * before it sends on its own thread.
 */
#include "platform/services/AnalyticsSender.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Url.h"
#include "platform/services/DocumentRemoteSettingsClient.h"
#include "platform/storage/JsonFile.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace gd {

// [SECTION] where to

namespace {
// A function-local static is built on first use, so Set and Current work whatever the order of
// static initialisation; until Set is called the URL is empty.
AnalyticsDelivery& DeliveryState() {
  static AnalyticsDelivery delivery;
  return delivery;
}

std::string SecondsText(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g s", s);
  return buf;
}

using SteadyClock = std::chrono::steady_clock;
// Goes negative once the time point has passed, so callers compare with a margin or zero. The
// browser build has no caller, hence maybe_unused.
[[maybe_unused]] double SecondsUntil(SteadyClock::time_point t) {
  return std::chrono::duration<double>(t - SteadyClock::now()).count();
}
}  // namespace

void AnalyticsDelivery::Set(AnalyticsDelivery delivery) { DeliveryState() = std::move(delivery); }
const AnalyticsDelivery& AnalyticsDelivery::Current() { return DeliveryState(); }

#ifdef __EMSCRIPTEN__
namespace {
// clang-format off
EM_JS(char*, gd_analytics_page_url, (), {
  return allocateUTF8(typeof Module.analyticsUrl === "string" ? Module.analyticsUrl : "");
});
// clang-format on
}  // namespace
#endif

void AnalyticsDelivery::SetFromPage() {
#ifdef __EMSCRIPTEN__
  char* text = gd_analytics_page_url();
  std::string url = text ? text : "";
  // The text was allocated on the C heap by the JavaScript side, so it is freed here once copied
  // into the std::string.
  std::free(text);
  if (url.empty()) return;
  std::string error;
  if (!CheckCollectorUrl(url, error)) {
    Log::Error("geardash: the page's analytics setting: " + error + "; analytics stay in the browser");
    return;
  }
  Set(AnalyticsDelivery{url});
#endif
}

bool CheckCollectorUrl(const std::string& url, std::string& error) {
  std::size_t scheme = url.find("://");
  std::string name = scheme == std::string::npos ? std::string() : url.substr(0, scheme);
  if (name != "http" && name != "https") {
    error = "the analytics URL must start with http:// or https://";
    return false;
  }
  // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and count
  // as control characters.
  for (unsigned char c : url)
    if (c <= ' ' || c == 0x7f) {
      error = "the analytics URL holds a space or a control character";
      return false;
    }
  std::string rest = url.substr(scheme + 3);
  // The authority is cut off before '@' is looked for, so an '@' in the path or query is not taken
  // for the end of the credentials.
  std::string authority = rest.substr(0, rest.find_first_of("/?#"));
  // The last '@' ends the credentials: "user:p@ss@host:8123" gives "host:8123". What is left may
  // still carry a port, so ":8123" alone counts as no host.
  std::size_t at = authority.rfind('@');
  std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
  if (host.empty() || host.front() == ':') {
    error = "the analytics URL names no host";
    return false;
  }
  return true;
}

// `out` is assigned only after every check has passed, so a failed read leaves the caller's
// settings as they were. An absent file does not touch `error`; pass it in empty to tell absent
// from malformed.
bool ReadAnalyticsFile(const std::string& path, AnalyticsDelivery& out, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  nlohmann::json doc;
  if (!ReadJsonFile(path, doc, error)) return false;
  if (!doc.is_object()) {
    error = path + ": expected a JSON object like {\"url\": \"https://...\"}";
    return false;
  }
  auto url = doc.find("url");
  if (url == doc.end() || !url->is_string() || url->get<std::string>().empty()) {
    error = path + ": \"url\": expected the collector's http(s) URL (text)";
    return false;
  }
  AnalyticsDelivery result;
  result.url = url->get<std::string>();
  if (std::string why; !CheckCollectorUrl(result.url, why)) {
    error = path + ": \"url\": " + why;
    return false;
  }
  if (auto timeout = doc.find("timeoutSeconds"); timeout != doc.end()) {
    // Both tests are written as negated comparisons so that a NaN, for which every comparison is
    // false, would be refused too.
    if (!timeout->is_number() || !(timeout->get<double>() > 0) ||
        !(timeout->get<double>() <= HttpTransport::kMaxTimeoutSeconds)) {
      error = path + ": \"timeoutSeconds\": expected seconds above 0, at most 3600";
      return false;
    }
    result.timeoutSeconds = timeout->get<double>();
  }
  out = std::move(result);
  return true;
}

// [SECTION] browser requests

#ifdef __EMSCRIPTEN__
namespace {
// Requests waiting for their answer, by id. Each entry is a copy of the handle the loop awaits and
// shares its state, so finishing the copy wakes the loop.
std::map<int, Async<HttpResponse>>& BrowserRequests() {
  static std::map<int, Async<HttpResponse>> requests;
  return requests;
}

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
// text/plain keeps it a simple request (no CORS preflight, which keep-alive requests may not make).
// clang-format off
EM_JS(void, gd_analytics_fetch, (int id, const char* url, const char* body, double timeoutSeconds, int keepAlive), {
  var target = UTF8ToString(url);
  var options = {method: "POST", body: UTF8ToString(body), headers: {"Content-Type": "text/plain"},
                 credentials: "omit", keepalive: !!keepAlive};
  var answer = function(status, retryAfter, error) {
    // Id 0 marks a request nobody waits for; its answer is discarded here.
    if (id > 0) Module.ccall("gd_analytics_answer", null, ["number", "number", "string", "string"],
                             [id, status, retryAfter || "", error || ""]);
  };
  var timer = null;
  if (typeof AbortController !== "undefined") {
    var abort = new AbortController();
    options.signal = abort.signal;
    // The abort makes fetch reject, so a browser timeout arrives below as status 0 with the
    // error's text, and not as the TimedOut outcome.
    timer = setTimeout(function() { abort.abort(); }, timeoutSeconds * 1000);
  }
  fetch(target, options).then(function(response) {
    // The timer is stopped once the response headers are in; the body is not read, so the limit
    // covers only the time until then.
    if (timer) clearTimeout(timer);
    answer(response.status, response.headers.get("Retry-After"), "");
  }, function(e) {
    if (timer) clearTimeout(timer);
    answer(0, "", String(e));
  });
});
// clang-format on
#pragma clang diagnostic pop
}  // namespace
}  // namespace gd

// C linkage and KEEPALIVE keep the plain name exported, since the script finds the function by
// that string.
extern "C" EMSCRIPTEN_KEEPALIVE void gd_analytics_answer(int id, int status, const char* retryAfter,
                                                         const char* error) {
  auto& requests = gd::BrowserRequests();
  auto it = requests.find(id);
  // An id that is not in the map has no waiter, so its answer is ignored.
  if (it == requests.end()) return;
  gd::HttpResponse r;
  r.outcome = status > 0 ? gd::HttpResponse::Outcome::Answered : gd::HttpResponse::Outcome::Failed;
  r.status = status;
  r.retryAfter = retryAfter ? retryAfter : "";
  r.error = error ? error : "";
  // Finish only posts the resumption to the main-thread queue, so the loop does not run inside
  // this callback and the entry can be erased right after.
  it->second.Finish({gd::AsyncStatus::Completed, std::move(r), {}});
  requests.erase(it);
}

namespace gd {
#endif

// [SECTION] the sender

#ifdef __EMSCRIPTEN__
namespace {
AnalyticsSender* g_pageSender = nullptr;  // the one the page's hide event flushes
}  // namespace
}  // namespace gd

extern "C" EMSCRIPTEN_KEEPALIVE void gd_analytics_page_hidden() {
  if (gd::g_pageSender) gd::g_pageSender->FlushKeepAlive();
}

namespace gd {
#endif

AnalyticsSender::AnalyticsSender(AnalyticsQueue& queue, AnalyticsDelivery delivery,
                                 std::shared_ptr<HttpTransport> http, AnalyticsSenderOptions options)
    : _queue(queue), _delivery(std::move(delivery)), _http(std::move(http)), _options(options) {
  // Must come before the first send: binding drops lines that were queued for a different
  // collector.
  _queue.BindCollector(_delivery.url);
#ifdef __EMSCRIPTEN__
  g_pageSender = this;
#endif
}

AnalyticsSender::~AnalyticsSender() {
#ifdef __EMSCRIPTEN__
  // A newer sender may have registered itself since, and its registration must survive this one's
  // end.
  if (g_pageSender == this) g_pageSender = nullptr;
#endif
  // Order matters: the loop is told to stop first, then the request is cancelled and its thread
  // joined, because destroying a joinable std::thread terminates the program. Abandon comes last
  // and clears the waiter, so a resumption already posted finds nobody to resume.
  _state->alive = false;
  _cancel->store(true);
  if (_worker.joinable()) _worker.join();
  _out.Abandon();
}

// Only copies the lines; they stay queued until Ack. `lastSeq` ends as the sequence number of the
// last line copied, which is what Ack needs to release the whole batch.
AnalyticsSender::Batch AnalyticsSender::NextBatch(std::size_t maxBytes) const {
  Batch b;
  for (const QueuedEvent& e : _queue.Front(_options.batchEvents, maxBytes)) {
    b.body += e.line;
    b.body += '\n';
    b.lastSeq = e.seq;
    ++b.count;
  }
  return b;
}

void AnalyticsSender::Flush() {
  if (_state->running || _queue.empty()) return;
#ifndef __EMSCRIPTEN__
  if (!_http) {
    if (!_warned) Log::Warning("Analytics: this build has no HTTP client; events stay queued");
    _warned = true;
    return;
  }
#endif
  // Set before the loop starts, so another Flush during a request or a retry pause returns at once
  // instead of starting a second loop.
  _state->running = true;
  (void)Loop(_state);
}

Async<HttpResponse> AnalyticsSender::Send(const Batch& batch) {
  ++_requests;
  Async<HttpResponse> op;
#ifdef __EMSCRIPTEN__
  // Ids start at 1 because 0 means that no answer is wanted.
  static int nextId = 1;
  int id = nextId++;
  // Registered before the fetch starts, so the answer finds its entry.
  BrowserRequests()[id] = op;
  gd_analytics_fetch(id, _delivery.url.c_str(), batch.body.c_str(), _delivery.timeoutSeconds, 0);
#else
  // Assigning to a std::thread that is still joinable calls std::terminate, so the old one is
  // joined first.
  if (_worker.joinable()) _worker.join();  // the previous request has ended; its thread only needs collecting
  // The thread works on copies and shared pointers only and touches no member of the sender; `op`
  // shares its state with the handle returned below.
  _worker = std::thread([http = _http, url = _delivery.url, body = batch.body, timeout = _delivery.timeoutSeconds,
                         cancel = _cancel, op] {
    HttpResponse r = http->Post(url, body, "application/x-ndjson", timeout, 64 * 1024, *cancel);
    op.Finish({AsyncStatus::Completed, std::move(r), {}});
  });
#endif
  return op;
}

bool AnalyticsSender::TakeAnswer(const Batch& batch, const HttpResponse& response, double& wait) {
  wait = 0;
  // A 2xx answer took the batch, however long its body (which the sender never reads).
  const bool answered =
      response.outcome == HttpResponse::Outcome::Answered || response.outcome == HttpResponse::Outcome::TooLarge;
  if (answered && response.status >= 200 && response.status <= 299) {
    if (_backoff > 0) Log::Message("Analytics: the collector takes events again");
    // Acknowledges by sequence number, not by count, so lines that a full queue pushed out while
    // the request was under way do not shift what is released.
    _queue.Ack(batch.lastSeq);
    _delivered += batch.count;
    _backoff = 0;
    return true;
  }
  // A cancelled request says nothing about the collector, so it counts as no failure and leaves
  // the backoff alone.
  if (response.outcome == HttpResponse::Outcome::Cancelled) return false;
  ++_failures;
  std::string why;
  if (response.outcome == HttpResponse::Outcome::Answered && response.status == 429) {
    // A negative result means the header could not be read. With the default options, -1 gives a
    // wait of 60 s and 7200 is cut to 3600 s. The backoff is not changed by a 429.
    double asked = DocumentRemoteSettingsClient::ParseRetryAfter(response.retryAfter, std::chrono::system_clock::now());
    wait = std::min(asked >= 0 ? asked : 60.0, _options.maxRetryAfterSeconds);
    why = "HTTP 429, asked to wait";
  } else {
    // With the default options the waits run 1, 2, 4 and so on to 256, then min(512, 300) = 300 s.
    // A 2xx answer resets the backoff to 0, so the next failure starts at 1 s again.
    _backoff = _backoff <= 0 ? _options.firstBackoffSeconds : std::min(2 * _backoff, _options.maxBackoffSeconds);
    wait = _backoff;
    if (response.outcome == HttpResponse::Outcome::Answered)
      why = "HTTP " + std::to_string(response.status);
    else if (response.outcome == HttpResponse::Outcome::TimedOut)
      why = "no answer within " + SecondsText(_delivery.timeoutSeconds);
    else
      why = response.error.empty() ? "no connection" : response.error;
  }
  _nextWait = wait;
  std::string line = "Analytics: " + std::to_string(batch.count) + " events not delivered to " +
                     LoggableUrl(_delivery.url) + " (" + why + "); trying again in " + SecondsText(wait);
  // The first failure of a run of them is a warning; the retries that follow are messages.
  if (_failures == 1 || _backoff == _options.firstBackoffSeconds)
    Log::Warning(line);
  else
    Log::Message(line);
  return false;
}

// Holds its own reference to the LoopState, which therefore outlives the sender. After each
// suspension `alive` must be read before any member, since `this` may be gone by then.
Task<> AnalyticsSender::Loop(std::shared_ptr<LoopState> state) {
  while (state->alive && !_queue.empty()) {
    // Cut afresh on each pass, so a retry starts at the queue's current front and may take in
    // lines written during the wait.
    Batch batch = NextBatch(_options.batchBytes);
    // Kept in members so that FlushAtExit can finish this request and acknowledge the right lines
    // if it comes before the answer is taken.
    _outBatch = batch;
    _outPending = true;
    _out = Send(batch);
    AsyncResult<HttpResponse> r = co_await _out;
    if (!state->alive) co_return;  // the sender is gone or the exit flush took over
    _outPending = false;
    double wait = 0;
    if (TakeAnswer(batch, r.value, wait)) continue;
    if (r.value.outcome == HttpResponse::Outcome::Cancelled) break;
    co_await Delay{static_cast<float>(wait)};
    if (!state->alive) co_return;
  }
  state->running = false;
}

bool AnalyticsSender::FlushAtExit(double seconds) {
  // The loop stops here; whatever it had out is finished on this thread.
  _state->alive = false;
  // A new state leaves the old loop with alive == false for good, while a later Flush can still
  // start a fresh one.
  _state = std::make_shared<LoopState>();
#ifdef __EMSCRIPTEN__
  (void)seconds;
  FlushKeepAlive();  // a page cannot wait: the browser finishes the request
  return _queue.empty();
#else
  auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                           std::chrono::duration<double>(seconds));
  if (!_http) return _queue.empty();
  if (_outPending) {
    while (!_out.IsFinished() && SecondsUntil(deadline) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Out of time: the flag asks the transport to give up, and the join then waits for the thread
    // to end.
    if (!_out.IsFinished()) _cancel->store(true);
    if (_worker.joinable()) _worker.join();
    // Removes the suspended loop as waiter, so this answer is handled once, here.
    _out.Abandon();
    _outPending = false;
    double wait = 0;
    // The worker calls Finish before it ends, so after the join a real result is present, not the
    // default one.
    HttpResponse answer = _out.Result().value;
    if (!TakeAnswer(_outBatch, answer, wait)) {
      // The old flag may have been set above; a fresh one keeps later requests from starting out
      // cancelled.
      _cancel = std::make_shared<std::atomic<bool>>(false);
      return _queue.empty();
    }
  }
  if (_worker.joinable()) _worker.join();
  while (!_queue.empty()) {
    double left = SecondsUntil(deadline);
    // With 50 ms or less left, no further request is started.
    if (left <= 0.05) break;
    Batch batch = NextBatch(_options.batchBytes);
    ++_requests;
    // The timeout is the smaller of the time left and the configured one: with 3 s left and a 10 s
    // setting, the request gets 3 s.
    HttpResponse answer = _http->Post(_delivery.url, batch.body, "application/x-ndjson",
                                      std::min(left, _delivery.timeoutSeconds), 64 * 1024, *_cancel);
    double wait = 0;
    if (!TakeAnswer(batch, answer, wait)) break;  // the rest waits on disk for the next run
  }
  return _queue.empty();
#endif
}

void AnalyticsSender::FlushKeepAlive() {
#ifdef __EMSCRIPTEN__
  if (_queue.empty()) return;
  // A keep-alive body may be 64 KB at most; its answer is not awaited (id 0): the lines stay until a normal send
  // takes them, with the same ids.
  Batch batch = NextBatch(60 * 1024);
  ++_requests;
  gd_analytics_fetch(0, _delivery.url.c_str(), batch.body.c_str(), _delivery.timeoutSeconds, 1);
#endif
}

}  // namespace gd
