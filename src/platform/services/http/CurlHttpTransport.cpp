#include "platform/services/http/CurlHttpTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

#include "platform/core/Url.h"

namespace gd {
namespace {

// What the callbacks see of a running request. It points at the caller's response and cancel flag
// and owns neither, so both must outlive the transfer.
struct Transfer {
  HttpResponse* response;
  std::size_t maxBodyBytes;
  const std::atomic<bool>* cancel;
  bool tooLarge = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  // Checked before appending, so the body does not grow past the limit. With a limit of 10 and 8
  // bytes held, a chunk of 2 is taken and a chunk of 3 stops the transfer.
  if (t->response->body.size() + n > t->maxBodyBytes) {
    t->tooLarge = true;
    return 0;  // stops the transfer
  }
  t->response->body.append(data, n);
  return n;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  std::string line(data, n);
  // A new status line (after a redirect) starts a fresh set of headers.
  if (line.rfind("HTTP/", 0) == 0) t->response->retryAfter.clear();
  std::size_t colon = line.find(':');
  if (colon == std::string::npos) return n;
  std::string name = line.substr(0, colon);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Stored raw: "Retry-After: 120" leaves the space before 120 and the line ending in the value.
  if (name == "retry-after") t->response->retryAfter = line.substr(colon + 1);
  // Anything other than the full size would make libcurl abort, so headers of no interest are
  // reported as consumed too.
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // Cancellation is noticed only when libcurl calls here, so a request can run on briefly after
  // the flag is set.
  return t->cancel->load() ? 1 : 0;  // non-zero aborts
}

constexpr int kMaxRedirects = 5;

// Scheme and host of a URL, lower case; false when it cannot be read.
bool Origin(const std::string& url, std::string& scheme, std::string& host) {
  CURLU* u = curl_url();
  if (!u) return false;
  char* s = nullptr;
  char* h = nullptr;
  // The chain stops at the first failure, leaving the later pointers null; curl_free accepts null,
  // so the clean-up below serves both results.
  bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK && curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK;
  if (ok) {
    scheme = s;
    host = h;
    for (std::string* part : {&scheme, &host})
      for (char& c : *part) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  curl_free(s);
  curl_free(h);
  curl_url_cleanup(u);
  return ok;
}

// The options every transfer has: time limits, no signals, the callbacks, redirects left to FollowRedirects.
void SetCommonOptions(CURL* curl, Transfer& transfer, char* errorText, double timeoutSeconds) {
  // Clamped before the conversion: a double far past a long's range does not convert.
  const long timeoutMs = static_cast<long>(std::clamp(std::isfinite(timeoutSeconds) ? timeoutSeconds : 0.0, 0.001,
                                                      HttpTransport::kMaxTimeoutSeconds) * 1000);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // timeouts on a worker thread must not use signals
  // Redirects are followed here, one by one, and only to the same scheme and host: a settings server must not be
  // able to send the game to some other machine (or from https down to http).
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "geardash");
}

// A POST of `body`; the headers it needs, for the caller to free after the transfer.
curl_slist* SetPostBody(CURL* curl, const std::string& body, const std::string& contentType) {
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  // No "Expect: 100-continue" round trip before a batch.
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  if (!contentType.empty()) headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // A redirect must not turn the batch into a GET or send it to another place.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  return headers;
}

// How a transfer that libcurl did not finish ended.
void SetFailure(CURL* curl, CURLcode code, const Transfer& transfer, const char* errorText, HttpResponse& response) {
  if (transfer.tooLarge) {
    response.outcome = HttpResponse::Outcome::TooLarge;
    // The status came before the body: a sender that ignores the body still learns whether it was taken.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  } else if (code == CURLE_ABORTED_BY_CALLBACK) {
    response.outcome = HttpResponse::Outcome::Cancelled;
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    response.outcome = HttpResponse::Outcome::TimedOut;
  } else {
    response.outcome = HttpResponse::Outcome::Failed;
    response.error = errorText[0] ? errorText : curl_easy_strerror(code);
  }
}

// Performs the transfer, then each redirect a GET is sent (to the same scheme and host only, at most kMaxRedirects).
void PerformHops(CURL* curl, const std::string& url, bool post, const Transfer& transfer, const char* errorText,
                 HttpResponse& response) {
  std::string scheme, host;
  if (!Origin(url, scheme, host)) {
    response.error = "cannot read the URL " + LoggableUrl(url);
    return;
  }
  std::string current = url;
  for (int hop = 0;; ++hop) {
    response.body.clear();
    response.retryAfter.clear();
    curl_easy_setopt(curl, CURLOPT_URL, current.c_str());
    if (CURLcode code = curl_easy_perform(curl); code != CURLE_OK)
      return SetFailure(curl, code, transfer, errorText, response);
    response.outcome = HttpResponse::Outcome::Answered;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    char* location = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    if (response.status < 300 || response.status > 399 || !location || post) return;
    std::string next = location, nextScheme, nextHost;
    if (!Origin(next, nextScheme, nextHost) || nextScheme != scheme || nextHost != host) {
      response.outcome = HttpResponse::Outcome::Failed;
      response.error = "refused the redirect from " + LoggableUrl(current) + " to " + LoggableUrl(next) +
                       " (only the same scheme and host)";
      return;
    }
    if (hop >= kMaxRedirects) {
      response.outcome = HttpResponse::Outcome::Failed;
      response.error = "more than " + std::to_string(kMaxRedirects) + " redirects from " + LoggableUrl(url);
      return;
    }
    current = next;
  }
}

}  // namespace

CurlHttpTransport::CurlHttpTransport() {
  static std::once_flag once;
  // Global initialisation belongs to the process, not to a transport, so call_once covers several
  // transports and threads constructing them at once.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResponse CurlHttpTransport::Get(const std::string& url, double timeoutSeconds, std::size_t maxBodyBytes,
                                    const std::atomic<bool>& cancel) {
  return Perform(url, nullptr, {}, timeoutSeconds, maxBodyBytes, cancel);
}

HttpResponse CurlHttpTransport::Post(const std::string& url, const std::string& body, const std::string& contentType,
                                     double timeoutSeconds, std::size_t maxBodyBytes,
                                     const std::atomic<bool>& cancel) {
  return Perform(url, &body, contentType, timeoutSeconds, maxBodyBytes, cancel);
}

HttpResponse CurlHttpTransport::Perform(const std::string& url, const std::string* postBody,
                                        const std::string& contentType, double timeoutSeconds,
                                        std::size_t maxBodyBytes, const std::atomic<bool>& cancel) {
  HttpResponse response;
  CURL* curl = curl_easy_init();
  if (!curl) {
    response.error = "libcurl could not start a transfer";
    return response;
  }
  Transfer transfer{&response, maxBodyBytes, &cancel};
  char errorText[CURL_ERROR_SIZE] = {};
  SetCommonOptions(curl, transfer, errorText, timeoutSeconds);
  curl_slist* headers = postBody ? SetPostBody(curl, *postBody, contentType) : nullptr;
  PerformHops(curl, url, postBody != nullptr, transfer, errorText, response);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  return response;
}

}  // namespace gd
