#include "platform/core/Url.h"

namespace gd {

std::string LoggableUrl(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  std::string_view rest = url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("?#"));
  const std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  // The last '@' ends the user part: a password may hold '@' of its own.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  std::string out(url.substr(0, scheme + 3));
  out += authority;
  if (slash != std::string_view::npos) out += rest.substr(slash);
  return out;
}

}  // namespace gd
