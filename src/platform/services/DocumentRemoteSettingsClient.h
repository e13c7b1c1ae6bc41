// The real remote-settings client: the service's values are one JSON document (key -> number or boolean) read
// from an HTTP(S) URL or from a file. The read runs on a worker thread with a timeout; how it ended is recorded
// on the main thread:
//
//   answer                                      fetch task   last fetch            logged by the client
//   2xx with a usable document / a read file    Completed    Success               -
//   malformed document, wrong value types       Faulted      Failure, Invalid      error naming source and keys
//   429 (Retry-After: seconds or HTTP date)     Faulted      Failure, Throttled    warning with the wait
//   other HTTP status, timeout, no connection,  Faulted      Failure, Error        warning naming source and cause
//   unreadable file
//
// While throttled, a fetch fails at once as throttled without asking the service.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/services/HttpTransport.h"
#include "platform/services/RemoteSettingsClient.h"
#include "platform/time/Task.h"

namespace gd {

struct RemoteSettingsSource {
  std::string location;  // empty: none; an "http://" or "https://" URL; a "file://" URL or a file path
  double timeoutSeconds = 10;
};

class DocumentRemoteSettingsClient : public RemoteSettingsClient {
 public:
  static constexpr std::size_t kMaxDocumentBytes = 1 << 20;
  static constexpr double kDefaultThrottleSeconds = 60;  // a 429 without a readable Retry-After
  static constexpr double kMaxThrottleSeconds = 24 * 60 * 60;  // a longer Retry-After waits this long

  // `http` may be null: then URL sources are unavailable.
  DocumentRemoteSettingsClient(RemoteSettingsSource source, std::shared_ptr<HttpTransport> http);
  // Cancels a running read and waits for its thread; nobody is resumed afterwards.
  ~DocumentRemoteSettingsClient() override;

  Async<DependencyStatus> CheckDependencies() override;
  Async<> Fetch(double cacheExpirationSeconds) override;

  const RemoteSettingsSource& source() const { return _source; }

  // How an answer maps to a fetch outcome (exposed for tests of the mapping itself).
  struct Outcome {
    LastFetchStatus status = LastFetchStatus::Failure;
    FetchFailureReason reason = FetchFailureReason::Error;
    RemoteValues values;
    double retryAfterSeconds = 0;
    bool cancelled = false;
    std::string problem;  // what went wrong, naming the source
  };
  static Outcome FromHttp(const HttpResponse& response, const std::string& url, double timeoutSeconds,
                          const ValueKinds& kinds);
  // Seconds to wait from a Retry-After value (delta seconds or an HTTP date), at most kMaxThrottleSeconds;
  // negative when unreadable.
  static double ParseRetryAfter(const std::string& value, std::chrono::system_clock::time_point now);

 private:
  enum class Kind { None, Http, File, Unsupported };
  Kind SourceKind() const;
  Outcome Read(const ValueKinds& kinds) const;  // worker thread
  Task<> Continue(Async<Outcome> work, Async<> task);

  RemoteSettingsSource _source;
  std::shared_ptr<HttpTransport> _http;
  std::shared_ptr<std::atomic<bool>> _cancel = std::make_shared<std::atomic<bool>>(false);
  std::thread _worker;
  bool _running = false;
  Async<Outcome> _work;
  Async<> _task;
};

}  // namespace gd
