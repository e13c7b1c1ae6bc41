/*
 * Fetches one settings document from an HTTP(S) URL or a file and turns the way it ended into a
 * recorded result. Fetch first settles what needs no reading: a running fetch, a throttle, a young
 * success or an unusable source. Otherwise Read produces an Outcome, on a worker thread for HTTP
 * and in place for a file, and hands it over through _work. Continue awaits that, records it and
 * only then finishes the caller's _task. _running spans the time from the start of a read to
 * Continue, so at most one read is in progress.
 */
#include "platform/services/DocumentRemoteSettingsClient.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>

#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/Url.h"
#include "platform/services/Services.h"
#include "platform/storage/JsonFile.h"

namespace gd {
namespace {

// With a start position of 0, rfind can only match at index 0, so a long string is not searched
// through.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string FilePath(const std::string& location) {
  return StartsWith(location, "file://") ? location.substr(7) : location;
}

std::string SecondsText(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g s", s);
  return buf;
}

// The operation is already finished when it is returned, so Fetch can refuse in the same form as a
// read that failed later.
Async<> FaultedOp(std::string why) {
  Async<> a;
  a.Finish({AsyncStatus::Faulted, {}, std::move(why)});
  return a;
}

}  // namespace

DocumentRemoteSettingsClient::DocumentRemoteSettingsClient(RemoteSettingsSource source,
                                                           std::shared_ptr<HttpTransport> http)
    : _source(std::move(source)), _http(std::move(http)) {
  // Written as a negated test so that NaN also gets the default: -1, 0 and NaN become 10, while
  // 900 is cut to 600 on the next line.
  if (!(_source.timeoutSeconds > 0)) _source.timeoutSeconds = 10;
  _source.timeoutSeconds = std::min(_source.timeoutSeconds, kMaxTimeoutSeconds);
}

DocumentRemoteSettingsClient::~DocumentRemoteSettingsClient() {
  // The flag must be set before the join, or the destructor could wait for the request's whole
  // timeout. The operations are abandoned only after the join, because until then the worker may
  // still finish _work.
  _cancel->store(true);
  if (_worker.joinable()) _worker.join();
  _work.Abandon();
  _task.Abandon();
}

DocumentRemoteSettingsClient::Kind DocumentRemoteSettingsClient::SourceKind() const {
  const std::string& l = _source.location;
  if (l.empty()) return Kind::None;
  if (StartsWith(l, "http://") || StartsWith(l, "https://")) return Kind::Http;
  if (StartsWith(l, "file://")) return Kind::File;
  if (l.find("://") != std::string::npos) return Kind::Unsupported;
  return Kind::File;
}

Async<DependencyStatus> DocumentRemoteSettingsClient::CheckDependencies() {
  DependencyStatus status = DependencyStatus::Available;
  switch (SourceKind()) {
    case Kind::None:
      Log::Message(
          "Remote settings: no source is set (pass --remote-settings URL, or write {\"source\": URL} to "
          "remote-settings.json in the data folder)");
      status = DependencyStatus::UnavailableMissing;
      break;
    case Kind::Unsupported:
      Log::Error("Remote settings: the source \"" + LoggableUrl(_source.location) +
                 "\" is neither an http(s) URL nor a file; use http://, https://, file:// or a path");
      status = DependencyStatus::UnavailableInvalid;
      break;
    case Kind::Http:
      if (!_http) {
        Log::Warning("Remote settings: this build has no HTTP client, so \"" + LoggableUrl(_source.location) + "\" cannot be read");
        status = DependencyStatus::UnavailableOther;
      }
      break;
    case Kind::File:
      // A configured file that is not there is a missing service, as no source at all is; any other problem with
      // it (a folder, no permission) shows when the fetch reads it.
      if (std::string path = FilePath(_source.location); ::access(path.c_str(), F_OK) != 0 && errno == ENOENT) {
        Log::Message("Remote settings: the source \"" + _source.location + "\" does not exist");
        status = DependencyStatus::UnavailableMissing;
      }
      break;
  }
  return Track(Async<DependencyStatus>::Done(status));
}

Async<> DocumentRemoteSettingsClient::Fetch(double cacheExpirationSeconds) {
  // Refused before anything is recorded, so Info() keeps describing the last fetch that ended.
  if (_running) return Track(FaultedOp("a fetch is already running"));
  auto now = std::chrono::system_clock::now();
  const FetchInfo& info = Info();
  // Tested before the cache, so during the wait even a young success does not make a fetch
  // complete. The same end time is recorded again, which keeps repeated calls from pushing it
  // further away.
  if (info.lastFetchStatus == LastFetchStatus::Failure &&
      info.lastFetchFailureReason == FetchFailureReason::Throttled && now < info.throttledEndTime) {
    RecordFetch(LastFetchStatus::Failure, FetchFailureReason::Throttled, {}, info.throttledEndTime);
    return Track(FaultedOp("throttled until " + FormatDateTime(info.throttledEndTime)));
  }
  // Zero or a negative expiration asks the source each time. With 3600, a success ten minutes old
  // is reused. The age is taken from the steady clock, so setting the system time does not change
  // it.
  if (cacheExpirationSeconds > 0 && hasSucceeded() &&
      std::chrono::steady_clock::now() - lastSuccess() < std::chrono::duration<double>(cacheExpirationSeconds)) {
    RecordFetch(LastFetchStatus::Success, FetchFailureReason::Invalid, {});
    return Track(Async<>::Done({}));
  }
  Kind kind = SourceKind();
  if (kind == Kind::None || kind == Kind::Unsupported || (kind == Kind::Http && !_http)) {
    RecordFetch(LastFetchStatus::Failure, FetchFailureReason::Error, {});
    return Track(FaultedOp("the remote-settings source cannot be used"));
  }

  // Assigning a new thread to a std::thread that is still joinable terminates the program, so this
  // must stay ahead of the assignment below.
  if (_worker.joinable()) _worker.join();  // the previous read has ended; its thread only needs collecting
  _running = true;
  _work = Async<Outcome>();
  _task = Async<>();
#ifndef __EMSCRIPTEN__
  if (kind == Kind::Http) {
    // The kinds are copied here, on the calling thread, so new defaults set during the read cannot
    // change the map under the worker.
    _worker = std::thread([this, kinds = DefaultKinds(), work = _work] {
      // Only the source, the transport and the cancel flag are touched here; they outlive the thread.
      Outcome outcome = Read(kinds);
      work.Finish({AsyncStatus::Completed, std::move(outcome), {}});
    });
  } else
#endif
  {
    // A file (in the page, one of the packed content) is read at once: it is a regular file of bounded size (a FIFO
    // is refused), and its values then land on the next frame however busy the machine is, so a headless run
    // stays the same run.
    _work.Finish({AsyncStatus::Completed, Read(DefaultKinds()), {}});
  }
  (void)Continue(_work, _task);
  return Track(_task);
}

// Both operations are taken by value and so live in the coroutine's frame; a later Fetch can
// replace _work and _task without touching the ones used here.
Task<> DocumentRemoteSettingsClient::Continue(Async<Outcome> work, Async<> task) {
  AsyncResult<Outcome> r = co_await work;
  Outcome& o = r.value;
  // Cleared before the task is finished on every path below, so a caller resumed by it can start
  // the next fetch.
  _running = false;
  if (!o.problem.empty()) {
    if (o.status == LastFetchStatus::Failure && o.reason == FetchFailureReason::Invalid)
      Log::Error("Remote settings: " + o.problem);
    else
      Log::Warning("Remote settings: " + o.problem);
  }
  // A cancelled read is not recorded: Info() and the fetched values stay as they were.
  if (o.cancelled) {
    task.Finish({AsyncStatus::Cancelled, {}, "cancelled"});
    co_return;
  }
  // The wait counts from this moment, not from when the answer came: 90 seconds at 12:00:00 ends
  // at 12:01:30. Outcomes other than a 429 carry 0, which makes the end simply now.
  auto throttledEnd =
      std::chrono::system_clock::now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                             std::chrono::duration<double>(o.retryAfterSeconds));
  RecordFetch(o.status, o.reason, std::move(o.values), throttledEnd);
  if (o.status == LastFetchStatus::Success)
    task.Finish({});
  else
    task.Finish({AsyncStatus::Faulted, {}, o.problem});
}

// Runs on the worker for HTTP but on Fetch's own thread for a file, and for everything in an
// Emscripten build. It must therefore not touch members that the main thread changes meanwhile.
DocumentRemoteSettingsClient::Outcome DocumentRemoteSettingsClient::Read(const ValueKinds& kinds) const {
  Outcome o;
  if (SourceKind() == Kind::Http) {
    HttpResponse response = _http->Get(_source.location, _source.timeoutSeconds, kMaxDocumentBytes, *_cancel);
    return FromHttp(response, _source.location, _source.timeoutSeconds, kinds);
  }
  std::string path = FilePath(_source.location);
  // A regular file of bounded size: a FIFO, /dev/zero or a folder is refused at once instead of hanging or
  // growing without end.
  std::string body, why;
  ReadFailure failure = ReadFailure::None;
  // Too large counts as Invalid, like a malformed document; other read failures keep the Outcome's
  // initial reason, Error.
  if (!ReadTextFile(path, body, why, kMaxDocumentBytes, &failure)) {
    if (failure == ReadFailure::TooLarge) {
      o.reason = FetchFailureReason::Invalid;
      o.problem = path + ": the document is larger than " + std::to_string(kMaxDocumentBytes) + " bytes";
    } else {
      o.problem = "cannot read " + path + " (it " + why + ")";
    }
    return o;
  }
  if (!ParseRemoteDocument(body, path, kinds, o.values, o.problem)) {
    o.reason = FetchFailureReason::Invalid;
    return o;
  }
  o.status = LastFetchStatus::Success;
  return o;
}

// An Outcome starts as Failure with reason Error, so each early return sets only what differs, and
// Success is set only after the document has parsed.
DocumentRemoteSettingsClient::Outcome DocumentRemoteSettingsClient::FromHttp(const HttpResponse& response,
                                                                             const std::string& fullUrl,
                                                                             double timeoutSeconds,
                                                                             const ValueKinds& kinds) {
  // Every text below may reach a log: the URL's user, password and query stay out of them.
  const std::string url = LoggableUrl(fullUrl);
  Outcome o;
  switch (response.outcome) {
    case HttpResponse::Outcome::Cancelled:
      o.cancelled = true;
      return o;
    case HttpResponse::Outcome::TimedOut:
      o.problem = "no answer from " + url + " within " + SecondsText(timeoutSeconds);
      return o;
    case HttpResponse::Outcome::Failed:
      o.problem = "cannot fetch " + url + " (" + response.error + ")";
      return o;
    case HttpResponse::Outcome::TooLarge:
      o.reason = FetchFailureReason::Invalid;
      o.problem = url + ": the document is larger than " + std::to_string(kMaxDocumentBytes) + " bytes";
      return o;
    case HttpResponse::Outcome::Answered:
      break;
  }
  // Handled ahead of the general status test, which would turn it into a plain Error without a
  // wait. A wait of 0 is valid and kept; only a negative result means unreadable and gives 60
  // seconds.
  if (response.status == 429) {
    o.reason = FetchFailureReason::Throttled;
    double wait = ParseRetryAfter(response.retryAfter, std::chrono::system_clock::now());
    o.retryAfterSeconds = wait >= 0 ? wait : kDefaultThrottleSeconds;
    o.problem = url + " asks to wait " + SecondsText(o.retryAfterSeconds) + " (HTTP 429)";
    return o;
  }
  // Redirects and 304 that reach this point are errors as well, since only a 2xx body is parsed.
  if (response.status < 200 || response.status > 299) {
    o.problem = "HTTP " + std::to_string(response.status) + " from " + url;
    return o;
  }
  if (!ParseRemoteDocument(response.body, url, kinds, o.values, o.problem)) {
    o.reason = FetchFailureReason::Invalid;
    return o;
  }
  o.status = LastFetchStatus::Success;
  return o;
}

double DocumentRemoteSettingsClient::ParseRetryAfter(const std::string& value,
                                                     std::chrono::system_clock::time_point now) {
  std::string v = value;
  while (!v.empty() && (v.back() == ' ' || v.back() == '\r' || v.back() == '\n' || v.back() == '\t')) v.pop_back();
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.erase(0, 1);
  // A missing header ends here, and the caller then uses its default wait.
  if (v.empty()) return -1;
  // Only bare digits count as seconds: "120" gives 120 and "100000" is cut to 86400. "-5" and
  // "1.5" go on to the date parser, which rejects them.
  if (v.find_first_not_of("0123456789") == std::string::npos) {
    if (v.size() > 9) return -1;  // over thirty years: not a wait anyone means
    return std::min(std::stod(v), kMaxThrottleSeconds);
  }
  // An HTTP date: "Wed, 21 Oct 2015 07:28:00 GMT".
  std::tm tm{};
  const char* end = strptime(v.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
  // Null means the text did not match; a character left at end means something follows the date.
  // Both are unreadable.
  if (!end || *end) return -1;
  // timegm takes the fields as UTC, where mktime would shift the wait by the local time zone.
  std::time_t when = timegm(&tm);
  double wait = std::difftime(when, std::chrono::system_clock::to_time_t(now));
  // At 07:27:30 the date above gives 30 seconds. A date already past gives 0, meaning ask again at
  // once, and not the negative value kept for unreadable text.
  return std::clamp(wait, 0.0, kMaxThrottleSeconds);
}

}  // namespace gd
