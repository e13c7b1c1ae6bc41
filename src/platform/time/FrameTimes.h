// Where a run's frame durations come from: a fixed frame time (a 24, 60 or 144 Hz screen), a list of times (a file,
// or the frames of a recorded play), or random times in a range, drawn from a stream of the run's seed (a browser's
// jitter). The source only says how long each frame lasts; whatever feeds input does so in seconds of its own.
//
//   gd::FrameTimes frames = gd::FrameTimes::PerSecond(144);
//   while (...) engine.Tick(frames.Next());
//
// Lists and files hold milliseconds, one frame a line (blank lines and "#" comments are skipped), so a trace of a
// browser's frame deltas pastes straight in. "jitter:8-50" is uniform in [8, 50] ms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gd {

class FrameTimes {
 public:
  // A frame time outside this range is refused: a frame of no time, or one longer than a whole second, is no
  // screen's.
  static constexpr double kShortestMs = 0.1;
  static constexpr double kLongestMs = 1000;
  static constexpr double kFewestFps = 1;
  static constexpr double kMostFps = 1000;

  FrameTimes();  // 60 frames per second
  static FrameTimes Fixed(float seconds);
  static FrameTimes PerSecond(double fps);
  // The times in order; after the last one, from the first again when `repeat`, else the last one for ever
  // (Exhausted() says when that point has come).
  static FrameTimes List(std::vector<float> seconds, bool repeat = true);
  // Uniform in [minSeconds, maxSeconds]; the same seed gives the same times, and drawing them leaves the game's
  // random source alone (a run at 60 fps and one under jitter generate the same levels).
  static FrameTimes Jitter(float minSeconds, float maxSeconds, std::uint64_t seed);

  // The --fps value: frames per second from kFewestFps to kMostFps.
  static std::optional<FrameTimes> ParseFps(std::string_view text, std::string& error);
  // The --frame-times value: "jitter:MIN-MAX" (milliseconds) or the path of a list file.
  static std::optional<FrameTimes> ParseProfile(std::string_view text, std::uint64_t seed, std::string& error);
  // A list's text; a bad line gives nothing, with `error` as "<name>:<line>: <what>".
  static std::optional<FrameTimes> ParseList(std::string_view text, const std::string& name, std::string& error);
  static std::optional<FrameTimes> Load(const std::string& path, std::string& error);

  // The next frame's duration in seconds.
  float Next();
  // What Next() will give, without taking it.
  float Peek() const;
  // A list that does not repeat has handed out every time.
  bool Exhausted() const;
  // Frames handed out so far.
  std::uint64_t count() const { return _count; }
  // The mean frame rate of the profile (a list: of its times; jitter: of its range's middle), for reports.
  double NominalFps() const;
  // "60 fps", "jitter 8-50 ms", "frames.txt (300 frames)".
  std::string Describe() const;

 private:
  enum class Kind { Fixed, List, Jitter };
  Kind _kind = Kind::Fixed;
  float _fixed = 1.0f / 60.0f;
  std::vector<float> _list;
  bool _repeat = true;
  float _min = 0, _max = 0;
  std::uint64_t _seed = 0;
  std::uint64_t _count = 0;
  std::string _name;  // where a list came from, for Describe
};

}  // namespace gd
