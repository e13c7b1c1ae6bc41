// Forced into every source of the browser build: the web toolchain's libc++ has std::to_chars for integers only.
// These give the floating-point forms the game uses, with the same result: the shortest text that reads back as the
// same value (general form, or fixed with `chars_format::fixed`).
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace gd::web_compat {

template <typename T>
std::to_chars_result ShortestText(char* first, char* last, T value, bool fixed) {
  char text[512];
  int n = 0;
  // The first precision whose text reads back as `value` is the shortest; 17 digits always do for a double.
  for (int precision = fixed ? 0 : 1; precision <= (fixed ? 400 : 17); ++precision) {
    n = std::snprintf(text, sizeof text, fixed ? "%.*f" : "%.*g", precision, static_cast<double>(value));
    if (n <= 0 || n >= static_cast<int>(sizeof text)) return {last, std::errc::value_too_large};
    T back = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text, nullptr)) : static_cast<T>(std::strtod(text, nullptr));
    if (back == value || value != value) break;
  }
  if (n > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, text, static_cast<std::size_t>(n));
  return {first + n, std::errc()};
}

}  // namespace gd::web_compat

namespace std {
inline to_chars_result to_chars(char* first, char* last, float value) {
  return gd::web_compat::ShortestText(first, last, value, false);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return gd::web_compat::ShortestText(first, last, value, false);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
  return gd::web_compat::ShortestText(first, last, value, format == chars_format::fixed);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
  return gd::web_compat::ShortestText(first, last, value, format == chars_format::fixed);
}
}  // namespace std
