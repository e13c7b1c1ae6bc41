/*
 * Turns a play's input into a compact byte stream and back. InputRecorder appends tagged records
 * to a body, and Bytes wraps that body with the magic, version and header in front and an end
 * record behind. Parse walks the whole body once through RecordReader, and a Cursor later walks
 * the same bytes with the same reader. Durations, calendar readings and positions in sixteenths
 * are stored as differences from the previous value, so the writer's last values and BodyState
 * must start alike, at zero, and change in step. ApplyTo turns a decoded event back into a call on
 * Input.
 */
#include "platform/input/InputRecording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/storage/JsonFile.h"

namespace gd {
namespace {

// The array also holds a terminating zero, so kMagicSize counts just the five characters that are
// written and compared.
constexpr char kMagic[] = "GDREC";
constexpr std::size_t kMagicSize = 5;
// Positions are kept in sixteenths of a pixel when that is exact (it is for every window and browser we met), else
// as raw floats.
constexpr float kPositionScale = 16;
// Added to a pointer tag when two raw floats follow: 0x03 becomes 0x83. Being the top bit, it
// needs the tags themselves to stay below 0x80.
constexpr std::uint8_t kRawPosition = 0x80;
// Positions the recorder writes in sixteenths are within this many of 0 (see Sixteenths).
constexpr std::int64_t kMaxSixteenths = 1000000000;
// Calendar readings within about 285 years of 1970 either way: the calendar's clock counts nanoseconds in 64 bits.
constexpr std::int64_t kMaxCalendarMicros = 9'000'000'000'000'000;
// One hour, the longest frame ReadFrame accepts. It also bounds the running duration that the next
// delta is added to.
constexpr std::int64_t kMaxFrameMicros = 3600ll * 1000000;

// These values are the file format: changing or reusing one makes existing recordings decode
// wrongly. The pointer tags must stay adjacent, because RecordReader::Next tests kDown to kUp as a
// range.
enum Tag : std::uint8_t {
  kFrameSame = 0x01,  // a frame as long as the previous one
  kFrame = 0x02,      // zigzag varint: microseconds more than the previous frame
  kDown = 0x03,       // varint finger, position
  kMove = 0x04,
  kUp = 0x05,
  kReleaseAll = 0x06,
  kScreenSize = 0x07,  // varint width, varint height
  kKeyDown = 0x08,     // one byte: the key
  kKeyUp = 0x09,
  kCalendar = 0x0A,  // zigzag varint: microseconds since the previous reading
  kEnd = 0x0B,       // u32 length, JSON object
  kSafeArea = 0x0C,  // varint left, bottom, right, top (pixels)
  kState = 0x0D,     // u32: the hash of the state the previous frame ended with
  kHostPause = 0x0E, // varint reason
};

// Gives small differences of either sign small unsigned values, and so short varints: 0, -1, 1, -2
// become 0, 1, 2, 3. For a negative v, v >> 63 is all ones and flips the shifted bits.
std::uint64_t ZigZag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
// The low bit holds the sign: 3 gives 1 ^ -1, which is -2.
std::int64_t UnZigZag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

// Seven bits to a byte, lowest first, with the top bit set while more bytes follow: 300 becomes
// 0xAC 0x02. Zero still takes one byte.
void PutVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// Lowest byte first, whatever the machine's own order, to match Reader::U32: 258 becomes 02 01 00
// 00.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Copies the bit pattern rather than converting the number, so a raw position comes back bit for
// bit.
void PutFloat(std::string& out, float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  PutU32(out, bits);
}

// The value in sixteenths when that is exact and small enough.
bool Sixteenths(float v, std::int64_t& out) {
  // A float times 16 is exact in a double, so the whole-number test sees the true value: 100.25
  // gives 1604, while 0.1 gives about 1.6 and is refused.
  double scaled = static_cast<double>(v) * kPositionScale;
  // The finite and range tests must come before the cast, since converting a NaN or an oversized
  // double to an integer is undefined. `out` is left untouched when this line refuses.
  if (!std::isfinite(scaled) || std::fabs(scaled) > static_cast<double>(kMaxSixteenths) || scaled != std::floor(scaled)) return false;
  out = static_cast<std::int64_t>(scaled);
  return static_cast<float>(static_cast<double>(out) / kPositionScale) == v;
}

// The length goes first, so Reader::Json can check it against its limits before it touches the
// text.
void PutJson(std::string& out, const nlohmann::json& j) {
  std::string text = j.dump();
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

// How deep a JSON text nests its arrays and objects (strings skipped), counted without parsing, so a text nested too
// deep for the recursive printers and comparisons never becomes a json value.
int JsonDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Steps over the escaped character, so that an escaped quote does not end the string and
      // expose the brackets after it.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Counts the bracket before comparing, so {"a":[1]} gives 2, while {"a":"[["} gives 1.
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      // Closing brackets are not matched to their openers, and the depth may even fall below zero.
      // Such text is no valid JSON, and the parse that follows rejects it.
      --depth;
    }
  }
  return deepest;
}

// Reads primitive values from a byte view, moving its offset as it goes. It owns neither the bytes
// nor the name, so both must outlive it. A failed read returns false with `error` filled in, and
// the offset may then be partway through the value.
class Reader {
 public:
  Reader(std::string_view bytes, const std::string& name, std::size_t at = 0) : _bytes(bytes), _name(name), _at(at) {}

  std::size_t offset() const { return _at; }
  bool atEnd() const { return _at >= _bytes.size(); }
  std::uint64_t frame = 0;  // frames read so far, for messages

  // Returns false in every case, so that a reading method can report and leave in one statement.
  bool Fail(std::string& error, const std::string& what, std::size_t at) const {
    error = _name + ": byte " + std::to_string(at) + " (frame " + std::to_string(frame) + "): " + what;
    return false;
  }

  bool Byte(std::uint8_t& out, std::string& error) {
    if (atEnd()) return Fail(error, "the file ends inside a record (truncated)", _at);
    out = static_cast<std::uint8_t>(_bytes[_at++]);
    return true;
  }
  bool Varint(std::uint64_t& out, std::string& error) {
    std::size_t start = _at;
    out = 0;
    // Shifts 0, 7 and so on up to 63 allow ten bytes, which is what 64 bits need at seven a byte.
    // A tenth byte that still asks for more is an error.
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = 0;
      if (!Byte(b, error)) return false;
      out |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return true;
    }
    return Fail(error, "a number runs on past 10 bytes", start);
  }
  bool U32(std::uint32_t& out, std::string& error) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b = 0;
      if (!Byte(b, error)) return false;
      out |= static_cast<std::uint32_t>(b) << (8 * i);
    }
    return true;
  }
  bool Float(float& out, std::string& error) {
    std::uint32_t bits = 0;
    if (!U32(bits, error)) return false;
    std::memcpy(&out, &bits, sizeof out);
    // The four bytes are already consumed here, hence the step back to where the float starts.
    if (!std::isfinite(out)) return Fail(error, "a position is not a finite number", _at - 4);
    return true;
  }
  // Reads a length and that many bytes of JSON. The checks run from cheap to costly: the claimed
  // size, the bytes left, the nesting, and only then the parse, so a bad length or depth never
  // reaches the parser.
  bool Json(nlohmann::json& out, const char* what, std::string& error) {
    std::size_t start = _at;
    std::uint32_t size = 0;
    if (!U32(size, error)) return false;
    if (size > InputRecording::kMaxJsonBytes)
      return Fail(error, std::string("the ") + what + " claims " + std::to_string(size) + " bytes, more than " +
                             std::to_string(InputRecording::kMaxJsonBytes),
                  start);
    // Subtracting cannot wrap, because a successful U32 leaves the offset at or before the end.
    // Adding `size` to the offset is avoided for the same reason.
    if (_bytes.size() - _at < size) return Fail(error, std::string("the file ends inside the ") + what + " (truncated)", start);
    const std::string_view text = _bytes.substr(_at, size);
    if (JsonDepth(text) > InputRecording::kMaxJsonDepth)
      return Fail(error, std::string("the ") + what + " nests deeper than " +
                             std::to_string(InputRecording::kMaxJsonDepth) + " levels",
                  _at);
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // which the next test catches.
    out = nlohmann::json::parse(text, nullptr, false);
    if (out.is_discarded() || !out.is_object())
      return Fail(error, std::string("the ") + what + " is not a JSON object", _at);
    _at += size;
    return true;
  }

 private:
  std::string_view _bytes;
  const std::string& _name;
  std::size_t _at = 0;
};

// Where a walk through the body is, and what its deltas are relative to.
struct BodyState {
  std::size_t at = 0;
  std::uint64_t frames = 0;
  std::int64_t frameMicros = 0, calendar = 0;
  Vector2 last;
};

enum class Step { Record, End, Error };

std::string Hex(std::uint8_t tag) {
  // Room for "0x", two digits and the terminating zero.
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02x", tag);
  return hex;
}

// `base` + the delta, when that stays within [-limit, limit].
bool AddWithin(std::int64_t base, std::uint64_t zigzag, std::int64_t limit, std::int64_t& out) {
  return !__builtin_add_overflow(base, UnZigZag(zigzag), &out) && out >= -limit && out <= limit;
}

// Reads one record of the body: the tag, then the record kind's own reader. Each reader leaves the record in `out`
// or names what is wrong in `error`.
class RecordReader {
 public:
  using Record = InputRecording::Record;

  RecordReader(std::string_view bytes, const std::string& name, BodyState& s, Record& out, std::string& error)
      : _r(bytes, name, s.at), _s(s), _out(out), _error(error) {
    // Carries the frame count over so that error messages name the right frame.
    _r.frame = s.frames;
  }

  // Reads the record at `s.at` into `out`; End leaves `s.at` on the end record's length.
  Step Next() {
    if (_r.atEnd()) return Fail("the file ends without its end record (truncated)", _r.offset());
    _at = _r.offset();
    std::uint8_t tag = 0;
    _r.Byte(tag, _error);
    // Clearing the flag leaves the kind: 0x84 is a kMove with raw floats.
    const std::uint8_t kind = tag & static_cast<std::uint8_t>(~kRawPosition);
    const bool raw = (tag & kRawPosition) != 0;
    // Only pointer records have a raw form, so 0x81 or 0x8b is refused here instead of passing as
    // a frame or an end record.
    if (raw && (kind < kDown || kind > kUp)) return Fail("unknown record " + Hex(tag), _at);
    if (kind == kEnd) {
      // Steps past the tag only. Parse reads the end record's JSON from here, since it does not
      // fit a Record.
      _s.at = _r.offset();
      return Step::End;
    }
    if (!Read(kind, raw, tag)) return Step::Error;
    // Moves on only once the whole record has been read, so after an error `at` still points at
    // its tag.
    _s.at = _r.offset();
    return Step::Record;
  }

 private:
  bool Read(std::uint8_t kind, bool raw, std::uint8_t tag) {
    switch (kind) {
      case kFrameSame:
      case kFrame: return ReadFrame(kind == kFrame);
      case kDown:
      case kMove:
      case kUp: return ReadPointer(kind, raw);
      case kReleaseAll: return Event(InputEvent::Release());
      case kScreenSize: return ReadScreenSize();
      case kSafeArea: return ReadSafeArea();
      case kKeyDown:
      case kKeyUp: return ReadKey(kind == kKeyDown);
      case kCalendar: return ReadCalendar();
      case kState: return ReadState();
      case kHostPause: return ReadHostPause();
      default: return Failed("unknown record " + Hex(tag));
    }
  }

  Step Fail(const std::string& what, std::size_t at) {
    _r.Fail(_error, what, at);
    return Step::Error;
  }
  bool Failed(const std::string& what) { return _r.Fail(_error, what, _at); }  // false

  // Sets the kind and the one field that goes with it. The other fields of `_out` keep what an
  // earlier record left there, so callers must look at the kind first.
  bool Event(const InputEvent& e) {
    _out.kind = Record::Kind::Event;
    _out.event = e;
    return true;
  }

  // A frame as long as the previous one, or one that says by how much it differs.
  bool ReadFrame(bool changed) {
    if (changed) {
      std::uint64_t delta = 0;
      if (!_r.Varint(delta, _error)) return false;
      std::int64_t micros = 0;
      // The overflow test runs before the range tests, as `micros` means nothing to them after a
      // wrap.
      if (__builtin_add_overflow(_s.frameMicros, UnZigZag(delta), &micros) || micros < 0 || micros > kMaxFrameMicros)
        return Failed("a frame outside 0 to " + std::to_string(kMaxFrameMicros) + " microseconds");
      _s.frameMicros = micros;
    } else if (_s.frames == 0) {
      return Failed("the first frame repeats a frame that is not there");
    }
    _out.kind = Record::Kind::Frame;
    // The same arithmetic as InputRecorder::Quantize, so the replay gets the very float the host
    // ticked with.
    _out.seconds = static_cast<float>(static_cast<double>(_s.frameMicros) / 1e6);
    ++_s.frames;
    return true;
  }

  // Pointer down / move / up: the finger, then the position raw or in sixteenths from the previous one.
  bool ReadPointer(std::uint8_t kind, bool raw) {
    InputEvent e;
    e.kind = kind == kDown ? InputEvent::Kind::PointerDown
             : kind == kMove ? InputEvent::Kind::PointerMove
                             : InputEvent::Kind::PointerUp;
    std::uint64_t finger = 0;
    if (!_r.Varint(finger, _error)) return false;
    // Compared as 64 bits before the cast to int, so that a huge number cannot narrow into a valid
    // finger.
    if (finger > static_cast<std::uint64_t>(Input::kMaxFingerId))
      return Failed("finger " + std::to_string(finger) + " is out of range");
    e.finger = static_cast<int>(finger);
    if (raw) {
      if (!_r.Float(e.position.x, _error) || !_r.Float(e.position.y, _error)) return false;
    } else {
      std::int64_t lastX = 0, lastY = 0;
      // The base is worked out again from the last position rather than stored. The recorder uses
      // this form only when the previous position was exact too, so for its files both calls
      // succeed.
      Sixteenths(_s.last.x, lastX);
      Sixteenths(_s.last.y, lastY);
      std::uint64_t dx = 0, dy = 0;
      if (!_r.Varint(dx, _error) || !_r.Varint(dy, _error)) return false;
      std::int64_t x = 0, y = 0;
      // From (100, 50) to (100.5, 49.75) is 1600 to 1608 and 800 to 796: deltas of 8 and -4,
      // stored as the single bytes 16 and 7.
      if (!AddWithin(lastX, dx, kMaxSixteenths, x) || !AddWithin(lastY, dy, kMaxSixteenths, y))
        return Failed("a position more than " + std::to_string(kMaxSixteenths / 16) + " pixels out");
      e.position = {static_cast<float>(static_cast<double>(x) / kPositionScale),
                    static_cast<float>(static_cast<double>(y) / kPositionScale)};
    }
    // Raw positions update this as well, because the recorder also remembers the last position
    // whichever form it wrote.
    _s.last = e.position;
    return Event(e);
  }

  bool ReadScreenSize() {
    std::uint64_t w = 0, h = 0;
    if (!_r.Varint(w, _error) || !_r.Varint(h, _error)) return false;
    if (w == 0 || h == 0 || w > 65536 || h > 65536)
      return Failed("a screen of " + std::to_string(w) + "x" + std::to_string(h) + " pixels");
    return Event(InputEvent::Screen(static_cast<int>(w), static_cast<int>(h)));
  }

  bool ReadSafeArea() {
    std::uint64_t v[4] = {};
    for (std::uint64_t& side : v)
      if (!_r.Varint(side, _error)) return false;
    if (*std::max_element(v, v + 4) > 65536)
      return Failed("safe-area insets of " + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " +
                    std::to_string(v[2]) + ", " + std::to_string(v[3]) + " pixels");
    return Event(InputEvent::Insets(
        {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])}));
  }

  bool ReadKey(bool down) {
    std::uint8_t key = 0;
    if (!_r.Byte(key, _error)) return false;
    // Key::Count itself is refused: it is the value an event without a key carries.
    if (key >= static_cast<std::uint8_t>(Key::Count))
      return Failed("key " + std::to_string(key) + " is not one the game knows");
    return Event(
        InputEvent::Keyboard(down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, static_cast<Key>(key)));
  }

  bool ReadCalendar() {
    std::uint64_t delta = 0;
    if (!_r.Varint(delta, _error)) return false;
    if (!AddWithin(_s.calendar, delta, kMaxCalendarMicros, _s.calendar))
      return Failed("a calendar reading more than " + std::to_string(kMaxCalendarMicros) + " microseconds from 1970");
    _out.kind = Record::Kind::Calendar;
    _out.calendar = _s.calendar;
    return true;
  }

  bool ReadHostPause() {
    std::uint64_t reason = 0;
    if (!_r.Varint(reason, _error)) return false;
    if (reason > static_cast<std::uint64_t>(Input::kMaxHostPauseReason))
      return Failed("a host pause of reason " + std::to_string(reason) + " (at most " +
                    std::to_string(Input::kMaxHostPauseReason) + ")");
    return Event(InputEvent::Pause(static_cast<int>(reason)));
  }

  bool ReadState() {
    std::uint32_t hash = 0;
    if (!_r.U32(hash, _error)) return false;
    // A hash belongs to the frame before it, so one ahead of the first frame has nothing to
    // describe.
    if (_s.frames == 0) return Failed("a frame's state before the first frame");
    _out.kind = Record::Kind::State;
    _out.state = hash;
    return true;
  }

  Reader _r;
  BodyState& _s;
  Record& _out;
  std::string& _error;
  std::size_t _at = 0;  // where the record's tag is
};

Step NextRecord(std::string_view bytes, const std::string& name, BodyState& s, InputRecording::Record& out,
                std::string& error) {
  return RecordReader(bytes, name, s, out, error).Next();
}

}  // namespace

// This and the other factories fill only the fields their kind uses and leave the rest at their
// defaults, so the defaulted == does not see stray differences between two events of the same
// kind.
InputEvent InputEvent::Pointer(Kind kind, int finger, Vector2 position) {
  InputEvent e;
  e.kind = kind;
  e.finger = finger;
  e.position = position;
  return e;
}

InputEvent InputEvent::Keyboard(Kind kind, Key key) {
  InputEvent e;
  e.kind = kind;
  e.key = key;
  return e;
}

InputEvent InputEvent::Screen(int width, int height) {
  InputEvent e;
  e.kind = Kind::ScreenSize;
  e.width = width;
  e.height = height;
  return e;
}

InputEvent InputEvent::Release() {
  InputEvent e;
  e.kind = Kind::ReleaseAll;
  return e;
}

InputEvent InputEvent::Insets(SafeInsets insets) {
  InputEvent e;
  e.kind = Kind::SafeArea;
  e.insets = insets;
  return e;
}

InputEvent InputEvent::Pause(int reason) {
  InputEvent e;
  e.kind = Kind::HostPause;
  e.reason = reason;
  return e;
}

// The counterpart of recording: each kind maps to one Input method and passes only the fields that
// kind uses.
void InputEvent::ApplyTo(Input& input) const {
  switch (kind) {
    case Kind::PointerDown:
      input.PointerDown(finger, position);
      break;
    case Kind::PointerMove:
      input.PointerMove(finger, position);
      break;
    case Kind::PointerUp:
      input.PointerUp(finger, position);
      break;
    case Kind::ReleaseAll:
      input.ReleaseAll();
      break;
    case Kind::ScreenSize:
      input.SetScreenSize(width, height);
      break;
    case Kind::KeyDown:
      input.KeyDown(key);
      break;
    case Kind::KeyUp:
      input.KeyUp(key);
      break;
    case Kind::SafeArea:
      input.SetSafeInsets(insets);
      break;
    case Kind::HostPause:
      input.HostPause(reason);
      break;
  }
}

// [SECTION] writing

InputRecorder::InputRecorder(nlohmann::json header) : _header(std::move(header)) {
  // Anything but an object is replaced by an empty one, since Reader::Json refuses a file whose
  // header is not an object.
  if (!_header.is_object()) _header = nlohmann::json::object();
}

float InputRecorder::Quantize(float seconds) {
  double micros = std::round(static_cast<double>(seconds) * 1e6);
  // Written as a negated test so that NaN, for which every comparison is false, becomes 0 along
  // with negative durations.
  if (!(micros >= 0)) micros = 0;
  return static_cast<float>(micros / 1e6);
}

void InputRecorder::Event(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::PointerDown:
    case InputEvent::Kind::PointerMove:
    case InputEvent::Kind::PointerUp: {
      std::uint8_t tag = e.kind == InputEvent::Kind::PointerDown ? kDown : e.kind == InputEvent::Kind::PointerMove ? kMove : kUp;
      std::int64_t x = 0, y = 0, lastX = 0, lastY = 0;
      // The previous position must be exact as well, since the reader needs it as a whole base.
      // After one raw position the next is therefore raw too, and the short form returns once two
      // in a row are exact.
      const bool exact = Sixteenths(e.position.x, x) && Sixteenths(e.position.y, y) &&
                         Sixteenths(_lastPosition.x, lastX) && Sixteenths(_lastPosition.y, lastY);
      _body.push_back(static_cast<char>(exact ? tag : tag | kRawPosition));
      PutVarint(_body, static_cast<std::uint64_t>(std::max(e.finger, 0)));
      if (exact) {
        PutVarint(_body, ZigZag(x - lastX));
        PutVarint(_body, ZigZag(y - lastY));
      } else {
        PutFloat(_body, e.position.x);
        PutFloat(_body, e.position.y);
      }
      // Set in both forms, in step with the reader's `_s.last`.
      _lastPosition = e.position;
      break;
    }
    case InputEvent::Kind::ReleaseAll:
      _body.push_back(static_cast<char>(kReleaseAll));
      break;
    case InputEvent::Kind::ScreenSize:
      // Hosts set the size every frame; only a change is news, and Input ignores a size that is none.
      if (e.width <= 0 || e.height <= 0 || (e.width == _lastWidth && e.height == _lastHeight)) break;
      _lastWidth = e.width;
      _lastHeight = e.height;
      _body.push_back(static_cast<char>(kScreenSize));
      PutVarint(_body, static_cast<std::uint64_t>(std::max(e.width, 0)));
      PutVarint(_body, static_cast<std::uint64_t>(std::max(e.height, 0)));
      break;
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp:
      _body.push_back(static_cast<char>(e.kind == InputEvent::Kind::KeyDown ? kKeyDown : kKeyUp));
      _body.push_back(static_cast<char>(e.key));
      break;
    case InputEvent::Kind::SafeArea: {
      // Like the screen size: only a change is news, and Input refuses negative insets.
      const SafeInsets& in = e.insets;
      // The first insets are compared with a default SafeInsets, so a host that starts with those
      // values writes no record for them.
      if (in.left < 0 || in.bottom < 0 || in.right < 0 || in.top < 0 || in == _lastInsets) break;
      _lastInsets = in;
      _body.push_back(static_cast<char>(kSafeArea));
      // The order left, bottom, right, top is part of the format, and ReadSafeArea fills its four
      // values in the same order.
      for (int v : {in.left, in.bottom, in.right, in.top}) PutVarint(_body, static_cast<std::uint64_t>(v));
      break;
    }
    case InputEvent::Kind::HostPause:
      _body.push_back(static_cast<char>(kHostPause));
      PutVarint(_body, static_cast<std::uint64_t>(std::max(e.reason, 0)));
      break;
  }
}

// Appends a duration as its difference from the previous one. A first frame of 16667 microseconds
// is written as 02 B6 84 02, a second of the same length as the single byte 01, and one of 16683
// after that as 02 20.
void InputRecorder::Frame(float seconds) {
  auto micros = static_cast<std::int64_t>(std::llround(static_cast<double>(seconds) * 1e6));
  // The frame count matters when the first frame lasts 0 microseconds: it equals the initial
  // value, but the reader refuses a repeat with no frame before it.
  if (_frames > 0 && micros == _lastFrameMicros) {
    _body.push_back(static_cast<char>(kFrameSame));
  } else {
    _body.push_back(static_cast<char>(kFrame));
    PutVarint(_body, ZigZag(micros - _lastFrameMicros));
  }
  _lastFrameMicros = micros;
  ++_frames;
}

// The first reading is a difference from 0, so it is stored whole; later ones cost only the time
// passed. A clock that was set back gives a negative difference, which zigzag handles.
void InputRecorder::Calendar(std::int64_t unixMicros) {
  _body.push_back(static_cast<char>(kCalendar));
  PutVarint(_body, ZigZag(unixMicros - _lastCalendar));
  _lastCalendar = unixMicros;
}

void InputRecorder::State(std::uint32_t hash) {
  _body.push_back(static_cast<char>(kState));
  PutU32(_body, hash);
}

// Builds a new string and leaves the body alone, so it can be called repeatedly, each time giving
// a complete file of the records so far.
std::string InputRecorder::Bytes(const nlohmann::json& end) const {
  std::string out(kMagic, kMagicSize);
  out.push_back(static_cast<char>(kVersion));
  PutJson(out, _header);
  out += _body;
  out.push_back(static_cast<char>(kEnd));
  PutJson(out, end.is_object() ? end : nlohmann::json::object());
  return out;
}

// [SECTION] reading

std::optional<InputRecording> InputRecording::Parse(std::string bytes, const std::string& name, std::string& error) {
  InputRecording rec;
  {
    Reader r(bytes, name);
    // The length test is also what lets the loop below ignore the result of Byte, as five bytes
    // are sure to be there.
    if (bytes.size() < kMagicSize || std::string_view(bytes).substr(0, kMagicSize) != std::string_view(kMagic, kMagicSize)) {
      r.Fail(error, "not a recorded play (it does not start with \"GDREC\")", 0);
      return std::nullopt;
    }
    for (std::size_t i = 0; i < kMagicSize; ++i) {
      std::uint8_t ignored = 0;
      r.Byte(ignored, error);
    }
    std::uint8_t version = 0;
    if (!r.Byte(version, error)) return std::nullopt;
    // The version is checked here and not passed on: the body is decoded the same way for each
    // accepted version.
    if (version < InputRecorder::kOldestVersion || version > InputRecorder::kVersion) {
      r.Fail(error, "version " + std::to_string(version) + ", this build reads versions " +
                        std::to_string(InputRecorder::kOldestVersion) + " to " +
                        std::to_string(InputRecorder::kVersion), kMagicSize);
      return std::nullopt;
    }
    if (!r.Json(rec.header, "header", error)) return std::nullopt;
    // Kept as an offset, which stays valid when the bytes move into the recording.
    rec._bodyStart = r.offset();
  }
  // Every record is checked now, so the cursors that decode them again later meet no error.
  BodyState s;
  s.at = rec._bodyStart;
  Record record;
  for (;;) {
    // One BodyState serves the whole walk, as each delta builds on the record before. The Record
    // is reused too, and only its kind and the counts matter in this pass.
    const Step step = NextRecord(bytes, name, s, record, error);
    if (step == Step::Error) return std::nullopt;
    if (step == Step::End) break;
    if (record.kind == Record::Kind::Calendar) ++rec.calendarCount;
    if (record.kind == Record::Kind::State) ++rec.stateCount;
  }
  rec.frameCount = s.frames;
  // A fresh reader starts just after the end tag, where the walk stopped.
  Reader r(bytes, name, s.at);
  r.frame = s.frames;
  if (!r.Json(rec.end, "end record", error)) return std::nullopt;
  // The end record must be the last thing in the file, so extra bytes make the whole recording
  // invalid.
  if (!r.atEnd()) {
    r.Fail(error, std::to_string(bytes.size() - r.offset()) + " bytes after the end record", r.offset());
    return std::nullopt;
  }
  // Moved last, because the readers above look into `bytes` and the size in the message is taken
  // from it.
  rec._bytes = std::move(bytes);
  return rec;
}

std::optional<InputRecording> InputRecording::Load(const std::string& path, std::string& error) {
  std::string bytes, why;
  if (!ReadTextFile(path, bytes, why, kMaxBytes)) {
    // `why` is worded to continue "it ", so the two join into one sentence.
    error = path + ": cannot be replayed: it " + why;
    return std::nullopt;
  }
  return Parse(std::move(bytes), path, error);
}

// Keeps a pointer to the recording, which must stay alive and in place while the cursor is used.
// Several cursors can walk one recording, each with its own position.
InputRecording::Cursor::Cursor(const InputRecording& play) : _play(&play), _at(play._bodyStart) {}

// Rebuilds the walk's state from the cursor's fields, decodes one record and stores the state
// back. The fields change only on success, so after the end record further calls return false
// again.
bool InputRecording::Cursor::Next(Record& out) {
  static const std::string kNoName;
  BodyState s{_at, 0, _frameMicros, _calendar, _last};
  // ReadState also refuses a count of 0, so the same value lets the hashes through. The count is
  // not stored back.
  s.frames = 1;  // a repeated frame is never the first here: Parse has checked the order
  std::string error;
  if (NextRecord(_play->_bytes, kNoName, s, out, error) != Step::Record) return false;
  _at = s.at;
  _frameMicros = s.frameMicros;
  _calendar = s.calendar;
  _last = s.last;
  return true;
}

}  // namespace gd
