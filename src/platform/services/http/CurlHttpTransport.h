// HTTP GET over libcurl, for the remote-settings client. Lives in its own library (gd_http), linked into the
// program and the services tests only, so the rest of the build never links libcurl.
#pragma once

#include "platform/services/HttpTransport.h"

namespace gd {

class CurlHttpTransport : public HttpTransport {
 public:
  // Initialises libcurl once per process; construct it on the main thread before any fetch.
  CurlHttpTransport();

  HttpResponse Get(const std::string& url, double timeoutSeconds, std::size_t maxBodyBytes,
                   const std::atomic<bool>& cancel) override;
};

}  // namespace gd
