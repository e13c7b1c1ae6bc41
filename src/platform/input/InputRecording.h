// Recorded plays: every frame's duration and every input event a host fed, in a compact file that a headless run
// replays frame by frame. The format is in docs/input.md; in short:
//
//   "GDREC" version(1 byte)  header length(u32) header JSON     what the host says shaped the play (seed, level...)
//   records, each a tag byte: frames, pointer / key / focus-loss / screen-size / safe-area events, calendar readings
//   end record: length(u32) end JSON                              what the play reached (for the replay to check)
//
//   gd::InputRecorder recorder(header);
//   input.SetTap([&](const gd::InputEvent& e) { recorder.Event(e); });
//   float dt = gd::InputRecorder::Quantize(measured);  engine.Tick(dt);  recorder.Frame(dt);
//   WriteFile(path, recorder.Bytes(end));
//
// The engine layer keeps the header and the end as opaque JSON objects; the host decides what they hold.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"

namespace gd {

// One host-side call into Input, as a recording keeps it.
struct InputEvent {
  enum class Kind : std::uint8_t { PointerDown, PointerMove, PointerUp, ReleaseAll, ScreenSize, KeyDown, KeyUp, SafeArea };
  Kind kind = Kind::PointerDown;
  int finger = 0;              // pointer events
  Vector2 position;            // pointer events, screen pixels (bottom-left origin)
  Key key = Key::Count;        // key events
  int width = 0, height = 0;   // screen size
  SafeInsets insets;           // safe area

  static InputEvent Pointer(Kind kind, int finger, Vector2 position);
  static InputEvent Keyboard(Kind kind, Key key);
  static InputEvent Screen(int width, int height);
  static InputEvent Release();
  static InputEvent Insets(SafeInsets insets);

  // Makes the same call into `input`.
  void ApplyTo(Input& input) const;
  bool operator==(const InputEvent&) const = default;
};

class InputRecorder {
 public:
  static constexpr int kVersion = 1;

  // `header` is a JSON object; it is written at the start of the file.
  explicit InputRecorder(nlohmann::json header);

  // A frame's duration as the file keeps it (whole microseconds). The host ticks with this value, so the replay's
  // frames last exactly as long as the recorded ones.
  static float Quantize(float seconds);

  // An event a host fed into Input (Input::SetTap hands them over).
  void Event(const InputEvent& event);
  // Closes a frame of `seconds` (a Quantize result): the events since the previous frame were fed before or during
  // it, and the replay feeds them before it.
  void Frame(float seconds);
  // A reading of the calendar (microseconds since 1970); the replay hands the readings back in order.
  void Calendar(std::int64_t unixMicros);

  // The whole file so far, closed by an end record holding `end` (a JSON object). Recording may go on after.
  std::string Bytes(const nlohmann::json& end) const;
  std::uint64_t frames() const { return _frames; }
  const nlohmann::json& header() const { return _header; }

 private:
  nlohmann::json _header;
  std::string _body;
  std::uint64_t _frames = 0;
  std::int64_t _lastFrameMicros = 0;
  std::int64_t _lastCalendar = 0;
  Vector2 _lastPosition;
  int _lastWidth = 0, _lastHeight = 0;
  SafeInsets _lastInsets;
};

// A recording read back.
struct InputRecording {
  struct Frame {
    float seconds = 0;
    std::vector<InputEvent> events;  // fed before this frame's Tick
  };

  nlohmann::json header;  // an object
  std::vector<Frame> frames;
  std::vector<InputEvent> after;  // fed after the last frame (nothing ticked after them)
  std::vector<std::int64_t> calendar;
  nlohmann::json end;  // an object

  // Parses a whole file; on a malformed or truncated one, nothing, with `error` naming `name`, the byte offset and
  // the frame.
  static std::optional<InputRecording> Parse(std::string_view bytes, const std::string& name, std::string& error);
  static std::optional<InputRecording> Load(const std::string& path, std::string& error);
};

}  // namespace gd
