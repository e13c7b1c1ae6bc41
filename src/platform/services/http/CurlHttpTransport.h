// HTTP GET and POST over libcurl, for the remote-settings client and the analytics sender. Lives in its own
// library (gd_http), linked into the program and the services tests only, so the rest of the build never links
// libcurl.
#pragma once

#include "platform/services/HttpTransport.h"

namespace gd {

class CurlHttpTransport : public HttpTransport {
 public:
  // Initialises libcurl once per process; construct it on the main thread before any fetch.
  CurlHttpTransport();

  HttpResponse Get(const std::string& url, double timeoutSeconds, std::size_t maxBodyBytes,
                   const std::atomic<bool>& cancel) override;
  HttpResponse Post(const std::string& url, const std::string& body, const std::string& contentType,
                    double timeoutSeconds, std::size_t maxBodyBytes, const std::atomic<bool>& cancel) override;

 private:
  // A GET, or a POST when `postBody` is set.
  static HttpResponse Perform(const std::string& url, const std::string* postBody, const std::string& contentType,
                              double timeoutSeconds, std::size_t maxBodyBytes, const std::atomic<bool>& cancel);
};

}  // namespace gd
