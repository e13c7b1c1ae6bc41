// URLs as logs, error texts and recordings may show them.
#pragma once

#include <string>
#include <string_view>

namespace gd {

// Scheme, host, port and path: no user name or password, no query or fragment (either may carry a secret). Text
// with no "scheme://" is a file path and comes back as it is.
//   LoggableUrl("http://bob:pw@127.0.0.1:8123/ingest?token=x")  ->  "http://127.0.0.1:8123/ingest"
std::string LoggableUrl(std::string_view url);

}  // namespace gd
