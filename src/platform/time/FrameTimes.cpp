/*
 * Parses frame-time settings into a FrameTimes and then hands out one duration per frame.
 * ParseFps, ParseProfile and ParseList check their text and return nothing, with a message in
 * `error`, when it is bad; otherwise they go through the factories, which set the kind and the
 * fields it needs. Peek works out the duration from that kind and the count of frames taken, and
 * Next is the one method here that advances the count. Text is in milliseconds, while stored
 * durations are in seconds.
 */
#include "platform/time/FrameTimes.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/storage/JsonFile.h"

namespace gd {
namespace {

// A plain decimal number, the whole text (strtod alone takes " 1", "0x10" and "inf").
bool ParseNumber(std::string_view text, double& out) {
  // The length cap also bounds the copy made below.
  if (text.empty() || text.size() > 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')) return false;
  // strtod needs a terminated string, which a view does not promise.
  std::string s(text);
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  // The end check refuses text made of allowed characters that is still no single number: "1-2"
  // stops at the dash, and "5e" at the 'e'.
  return errno == 0 && end == s.c_str() + s.size() && std::isfinite(out);
}

bool FrameMs(double ms) { return ms >= FrameTimes::kShortestMs && ms <= FrameTimes::kLongestMs; }

// %g drops trailing zeros, so 60.0 prints as "60" and 59.94 as "59.94".
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The '\r' matters for lists with CRLF line ends, since ParseList splits at '\n' alone.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Frame k of a seed: a hash of the two (splitmix64's finaliser), so the times need no state beyond the count and
// never touch the game's own random source.
double Uniform01(std::uint64_t seed, std::uint64_t k) {
  // With k + 1, seed 0 at frame 0 does not start from z = 0, which the steps below would leave at
  // 0.
  std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + (k + 1) * 0xD1B54A32D192ED03ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 24 bits give 0 to 2^24 - 1; dividing by that largest value maps them onto [0, 1].
  return static_cast<double>(z >> 40) / static_cast<double>((1u << 24) - 1);  // both ends can come out
}

// Whole microseconds, as a recorded play keeps them, so a jittered run can be written down exactly.
float Microseconds(double seconds) { return static_cast<float>(std::round(seconds * 1e6) / 1e6); }

const std::string kRange = "from " + Number(FrameTimes::kShortestMs) + " to " + Number(FrameTimes::kLongestMs);

}  // namespace

FrameTimes::FrameTimes() = default;

FrameTimes FrameTimes::Fixed(float seconds) {
  FrameTimes f;
  f._kind = Kind::Fixed;
  f._fixed = seconds;
  return f;
}

FrameTimes FrameTimes::PerSecond(double fps) { return Fixed(static_cast<float>(1.0 / fps)); }

FrameTimes FrameTimes::List(std::vector<float> seconds, bool repeat) {
  // An empty list falls back to the default 60 fps source, so a source of kind List has at least
  // one time. Peek relies on this for its modulo and its back().
  if (seconds.empty()) return FrameTimes();
  FrameTimes f;
  f._kind = Kind::List;
  f._list = std::move(seconds);
  f._repeat = repeat;
  return f;
}

FrameTimes FrameTimes::Jitter(float minSeconds, float maxSeconds, std::uint64_t seed) {
  FrameTimes f;
  f._kind = Kind::Jitter;
  // The ends may come in either order; Peek needs _min to be the lower one.
  f._min = std::min(minSeconds, maxSeconds);
  f._max = std::max(minSeconds, maxSeconds);
  f._seed = seed;
  return f;
}

std::optional<FrameTimes> FrameTimes::ParseFps(std::string_view text, std::string& error) {
  double fps = 0;
  if (!ParseNumber(text, fps) || !(fps >= kFewestFps && fps <= kMostFps)) {
    error = "'" + std::string(text) + "' is not a frame rate (frames per second from " + Number(kFewestFps) +
            " to " + Number(kMostFps) + ")";
    return std::nullopt;
  }
  return PerSecond(fps);
}

std::optional<FrameTimes> FrameTimes::ParseProfile(std::string_view text, std::uint64_t seed, std::string& error) {
  constexpr std::string_view kJitter = "jitter:";
  // substr clamps its count, so text shorter than the prefix just compares unequal.
  if (text.substr(0, kJitter.size()) != kJitter) {
    if (text.empty()) {
      error = "no frame times given (jitter:MIN-MAX in milliseconds, or a file)";
      return std::nullopt;
    }
    // Without the prefix the text is taken as a path, and the seed plays no part.
    return Load(std::string(text), error);
  }
  std::string_view range = text.substr(kJitter.size());
  // The dash between the two numbers: the first one after a digit (an exponent's sign follows an 'e').
  std::size_t dash = std::string_view::npos;
  // Starting at 1 keeps a leading minus from being taken as the separator. In "1e-1-50" the dash
  // at index 2 is skipped and the one at index 4 splits the text into 0.1 and 50.
  for (std::size_t i = 1; i < range.size(); ++i)
    if (range[i] == '-' && range[i - 1] != 'e' && range[i - 1] != 'E') {
      dash = i;
      break;
    }
  double lo = 0, hi = 0;
  // The missing-dash test must come first: the substr calls below it need a real position.
  if (dash == std::string_view::npos || !ParseNumber(range.substr(0, dash), lo) ||
      !ParseNumber(range.substr(dash + 1), hi) || !FrameMs(lo) || !FrameMs(hi) || lo > hi) {
    error = "'" + std::string(text) + "' is not a jitter range (jitter:MIN-MAX, milliseconds " + kRange +
            ", MIN not above MAX)";
    return std::nullopt;
  }
  return Jitter(static_cast<float>(lo / 1000), static_cast<float>(hi / 1000), seed);
}

std::optional<FrameTimes> FrameTimes::ParseList(std::string_view text, const std::string& name,
                                                std::string& error) {
  std::vector<float> seconds;
  int lineNumber = 0;
  while (!text.empty()) {
    std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // Text ending in '\n' leaves nothing here, so the final newline adds no extra line.
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    // Counted before blank and comment lines are skipped, so an error names the line as an editor
    // shows it.
    ++lineNumber;
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    double ms = 0;
    if (!ParseNumber(line, ms) || !FrameMs(ms)) {
      error = name + ":" + std::to_string(lineNumber) + ": '" + std::string(line) +
              "' is not a frame time (milliseconds " + kRange + ")";
      return std::nullopt;
    }
    seconds.push_back(static_cast<float>(ms / 1000));
  }
  if (seconds.empty()) {
    error = name + ": holds no frame times (one a line, in milliseconds)";
    return std::nullopt;
  }
  // List repeats by default, so a parsed list starts over after its last time and is never
  // Exhausted.
  FrameTimes f = List(std::move(seconds));
  f._name = name;
  return f;
}

std::optional<FrameTimes> FrameTimes::Load(const std::string& path, std::string& error) {
  std::string text, why;
  if (!ReadTextFile(path, text, why)) {
    error = path + ": cannot read the frame times: " + why;
    return std::nullopt;
  }
  return ParseList(text, path, error);
}

float FrameTimes::Next() {
  // Read before the count moves, so the first call gives frame 0.
  const float seconds = Peek();
  ++_count;
  return seconds;
}

float FrameTimes::Peek() const {
  const std::uint64_t k = _count;
  switch (_kind) {
    case Kind::Fixed:
      return _fixed;
    case Kind::List:
      // With three times and k = 4, a repeating list gives index 1, and any other stays on the
      // last time, index 2.
      if (k < _list.size()) return _list[k];
      return _repeat ? _list[k % _list.size()] : _list.back();
    case Kind::Jitter:
      // The value depends only on the range, the seed and k, so peeking twice gives the same time
      // that Next then returns.
      return Microseconds(_min + (_max - _min) * Uniform01(_seed, k));
  }
  return _fixed;
}

// Turns true once the last time has been taken; Next still works after that and keeps returning
// that last time.
bool FrameTimes::Exhausted() const { return _kind == Kind::List && !_repeat && _count >= _list.size(); }

double FrameTimes::NominalFps() const {
  switch (_kind) {
    case Kind::Fixed:
      return 1.0 / _fixed;
    case Kind::List: {
      double total = 0;
      for (float s : _list) total += s;
      // Frames over total time, not the mean of the single rates: 10 ms and 30 ms give 2 / 0.04 =
      // 50 fps.
      return static_cast<double>(_list.size()) / total;
    }
    case Kind::Jitter:
      // One over the middle of the range: 8 to 50 ms has its middle at 29 ms, about 34.5 fps.
      return 2.0 / (static_cast<double>(_min) + _max);
  }
  return 60;
}

std::string FrameTimes::Describe() const {
  switch (_kind) {
    case Kind::Fixed:
      // Rounded to two decimals, because the inverse of a float such as 1/60 need not come back as
      // a whole number.
      return Number(std::round(1.0 / _fixed * 100) / 100) + " fps";
    case Kind::List:
      return (_name.empty() ? std::string("a list") : _name) + " (" + std::to_string(_list.size()) + " frames)";
    case Kind::Jitter:
      // Seconds to milliseconds with one decimal: 0.008 becomes 80, then 8.
      return "jitter " + Number(std::round(_min * 1e4) / 10) + "-" + Number(std::round(_max * 1e4) / 10) + " ms";
  }
  return {};
}

}  // namespace gd
