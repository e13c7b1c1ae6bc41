// What the remote-settings client needs of HTTP: one blocking GET, called on a worker thread. The program installs
// the libcurl transport (services/http/); builds and tests without it have no HTTP at all.
#pragma once

#include <atomic>
#include <string>

namespace gd {

struct HttpResponse {
  enum class Outcome { Answered, TimedOut, Failed, Cancelled, TooLarge };
  Outcome outcome = Outcome::Failed;
  long status = 0;         // the HTTP status when answered (also when TooLarge: the status came before the body)
  std::string retryAfter;  // the Retry-After header as sent, or empty
  std::string body;
  std::string error;  // why it was not answered
};

class HttpTransport {
 public:
  // A request waits at most this long whatever it is given.
  static constexpr double kMaxTimeoutSeconds = 3600;
  virtual ~HttpTransport() = default;
  // Any thread. Gives up after `timeoutSeconds`, as soon as `cancel` turns true, or when the body grows past
  // `maxBodyBytes`.
  virtual HttpResponse Get(const std::string& url, double timeoutSeconds, std::size_t maxBodyBytes,
                           const std::atomic<bool>& cancel) = 0;
  // Any thread: one POST of `body` (the analytics sender's batches). The answer's body is kept up to
  // `maxBodyBytes`. A transport without it answers Failed.
  virtual HttpResponse Post(const std::string& url, const std::string& body, const std::string& contentType,
                            double timeoutSeconds, std::size_t maxBodyBytes, const std::atomic<bool>& cancel) {
    (void)url, (void)body, (void)contentType, (void)timeoutSeconds, (void)maxBodyBytes, (void)cancel;
    HttpResponse r;
    r.error = "this HTTP transport cannot POST";
    return r;
  }
};

}  // namespace gd
