// Recorded plays: every frame's duration and every input event a host fed, in a compact file that a headless run
// replays frame by frame. The format is in docs/input.md; in short:
//
//   "GDREC" version(1 byte)  header length(u32) header JSON     what the host says shaped the play (seed, level...)
//   records, each a tag byte: frames, pointer / key / focus-loss / screen-size / safe-area events, calendar readings,
//   the state each frame reached (a hash the host makes; version 2 on, and optional)
//   end record: length(u32) end JSON                              what the play reached (for the replay to check)
//
//   gd::InputRecorder recorder(header);
//   input.SetTap([&](const gd::InputEvent& e) { recorder.Event(e); });
//   float dt = gd::InputRecorder::Quantize(measured);  engine.Tick(dt);  recorder.Frame(dt);  recorder.State(hash);
//   WriteFile(path, recorder.Bytes(end));
//
// The engine layer keeps the header, the end and the state hashes opaque; the host decides what they hold.
#pragma once

#include <cstddef>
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
  enum class Kind : std::uint8_t { PointerDown, PointerMove, PointerUp, ReleaseAll, ScreenSize, KeyDown, KeyUp, SafeArea, HostPause };
  Kind kind = Kind::PointerDown;
  int finger = 0;              // pointer events
  Vector2 position;            // pointer events, screen pixels (bottom-left origin)
  Key key = Key::Count;        // key events
  int width = 0, height = 0;   // screen size
  SafeInsets insets;           // safe area
  int reason = 0;              // host pause: the host's own number

  static InputEvent Pointer(Kind kind, int finger, Vector2 position);
  static InputEvent Keyboard(Kind kind, Key key);
  static InputEvent Screen(int width, int height);
  static InputEvent Release();
  static InputEvent Insets(SafeInsets insets);
  static InputEvent Pause(int reason);

  // Makes the same call into `input`.
  void ApplyTo(Input& input) const;
  bool operator==(const InputEvent&) const = default;
};

class InputRecorder {
 public:
  // Version 2 added the state hashes; version 1 files (no hashes) still read.
  static constexpr int kVersion = 2;
  static constexpr int kOldestVersion = 1;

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
  // What the state was at the end of the frame just closed, as a hash the host makes; the replay compares its own.
  void State(std::uint32_t hash);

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

// A recording read back. Parse checks the whole file once and keeps its bytes; the frames, events and calendar
// readings are decoded again, in order, by a Cursor as the replay reaches them, so a replay holds about the file's
// size in memory however its records are made up.
struct InputRecording {
  // The largest recording read (a play of about 25 hours at 60 Hz with a finger down throughout and each frame's
  // state kept), and the largest header or end record, and how deep their JSON may nest.
  static constexpr std::size_t kMaxBytes = 64u << 20;
  static constexpr std::size_t kMaxJsonBytes = 1u << 20;
  static constexpr int kMaxJsonDepth = 64;

  // One record of the body, as a Cursor hands it over.
  struct Record {
    enum class Kind : std::uint8_t { Frame, Event, Calendar, State };
    Kind kind = Kind::Frame;
    float seconds = 0;          // Frame: its duration
    InputEvent event;           // Event
    std::int64_t calendar = 0;  // Calendar: microseconds since 1970
    std::uint32_t state = 0;    // State: the hash the previous frame ended with
  };

  // Walks the body's records in order, from the first to the end record.
  class Cursor {
   public:
    explicit Cursor(const InputRecording& play);
    // The next record; false at the end record.
    bool Next(Record& out);

   private:
    const InputRecording* _play;
    std::size_t _at;
    std::int64_t _frameMicros = 0, _calendar = 0;
    Vector2 _last;
  };

  nlohmann::json header;  // an object
  nlohmann::json end;     // an object
  std::uint64_t frameCount = 0;
  std::uint64_t calendarCount = 0;
  std::uint64_t stateCount = 0;  // frames whose end state the file holds (0 in files from before the hashes)

  // Parses a whole file; on a malformed or truncated one, nothing, with `error` naming `name`, the byte offset and
  // the frame.
  static std::optional<InputRecording> Parse(std::string bytes, const std::string& name, std::string& error);
  // A regular file of at most kMaxBytes: a folder, a FIFO or a device is refused instead of hanging or reading
  // forever.
  static std::optional<InputRecording> Load(const std::string& path, std::string& error);

 private:
  std::string _bytes;
  std::size_t _bodyStart = 0;
};

}  // namespace gd
