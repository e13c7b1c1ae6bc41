/*
 * Writes single JSON values onto the end of the caller's string and keeps no state between calls.
 * Commas, colons and braces are left to the caller, who must add them in the right order. Numbers
 * and the time are formatted in stack buffers first.
 */
#include "platform/services/JsonText.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/core/Calendar.h"

namespace gd::json_text {

void AppendString(std::string& out, std::string_view text) {
  // The whole text is scanned before anything is appended, so the library's version never follows
  // a half-written one.
  for (unsigned char c : text)
    if (c >= 0x80) {
      // Beyond ASCII the library checks and mends the UTF-8; such texts are rare (a locale, a device name).
      out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return;
    }
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendInt(std::string& out, std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters. to_chars writes no terminator,
  // so the length comes from its end pointer.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

void AppendDouble(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char digits[64];
  // The library's own routine keeps its number style: 1 becomes "1.0", where std::to_chars would
  // give "1".
  const char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, static_cast<std::size_t>(end - digits));
}

void AppendTimestampNow(std::string& out) {
  using namespace std::chrono;
  // Read once, so that the seconds and the milliseconds belong to the same instant.
  const system_clock::time_point now = calendar::Now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const long long ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  const int length = std::snprintf(text, sizeof text, "\"%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ\"", utc.tm_year + 1900,
                                   utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ms);
  out.append(text, static_cast<std::size_t>(length));
}

}  // namespace gd::json_text
