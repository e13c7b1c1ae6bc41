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
T ReadBack(const char* text) {
  if constexpr (sizeof(T) == sizeof(float))
    return std::strtof(text, nullptr);
  else
    return std::strtod(text, nullptr);
}

// The shortest text in one printf form ('f' or 'e') that reads back as `value`; 17 digits always do for a double.
template <typename T>
int Shortest(char (&text)[512], T value, char form) {
  int n = 0;
  for (int precision = 0; precision <= (form == 'f' ? 400 : 17); ++precision) {
    n = std::snprintf(text, sizeof text, form == 'f' ? "%.*f" : "%.*e", precision, static_cast<double>(value));
    if (n <= 0 || n >= static_cast<int>(sizeof text)) return -1;
    if (ReadBack<T>(text) == value || value != value) break;
  }
  return n;
}

// Like std::to_chars: plain form the fixed one; general form the shorter of fixed and scientific (fixed on a tie).
template <typename T>
std::to_chars_result ShortestText(char* first, char* last, T value, bool fixedOnly) {
  char fixed[512], scientific[512];
  int n = Shortest(fixed, value, 'f');
  const char* text = fixed;
  if (!fixedOnly) {
    int m = Shortest(scientific, value, 'e');
    if (m > 0 && (n < 0 || m < n)) {
      n = m;
      text = scientific;
    }
  }
  if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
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
