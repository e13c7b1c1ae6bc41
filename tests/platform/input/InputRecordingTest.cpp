// Recorded plays: what a host feeds comes back event for event and frame for frame, and a damaged file is refused
// with the file, the byte and the frame named.
#include "platform/input/InputRecording.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using gd::InputEvent;
using Kind = gd::InputEvent::Kind;

// A parsed recording walked to its end: each frame's events and duration, the events after the last frame, the
// calendar readings, the frames' state hashes.
struct Decoded {
  struct Frame {
    float seconds = 0;
    std::vector<InputEvent> events;
  };
  std::vector<Frame> frames;
  // Gathers the events read since the latest frame record. Each frame record takes them away, so
  // what is left when the walk ends came after the last frame.
  std::vector<InputEvent> after;
  std::vector<std::int64_t> calendar;
  std::vector<std::uint32_t> states;

  explicit Decoded(const gd::InputRecording& play) {
    gd::InputRecording::Cursor cursor(play);
    gd::InputRecording::Record r;
    while (cursor.Next(r)) {
      if (r.kind == gd::InputRecording::Record::Kind::Event) after.push_back(r.event);
      if (r.kind == gd::InputRecording::Record::Kind::Calendar) calendar.push_back(r.calendar);
      if (r.kind == gd::InputRecording::Record::Kind::State) states.push_back(r.state);
      // A frame record closes the events before it, so it takes what has been gathered. A
      // moved-from vector has no promised content, hence the `clear`; the comma keeps both steps
      // under the `if`.
      if (r.kind == gd::InputRecording::Record::Kind::Frame) frames.push_back({r.seconds, std::move(after)}), after.clear();
    }
  }
};

// A small play: a drag at fractional and awkward positions, keys, a focus loss and the host's pause, a resize, a notch and gesture bar,
// two calendar readings, frames of equal and different lengths, the state of the first and last frames.
std::string SamplePlay(gd::InputRecorder& rec) {
  // Events and calendar readings go in ahead of the frame they belong to, while a state follows
  // its frame. Changing this order moves events to another frame in the expectations below.
  rec.Event(InputEvent::Screen(1170, 2532));
  rec.Event(InputEvent::Insets({0, 102, 0, 141}));
  // 540.5 is 8648 sixteenths of a pixel, a whole number, unlike the 33.33 of the move in the next
  // frame.
  rec.Event(InputEvent::Pointer(Kind::PointerDown, 1, {540.5f, 1500}));
  rec.Calendar(1767225600123456);
  rec.Frame(gd::InputRecorder::Quantize(1.0f / 60));
  rec.State(0xDEADBEEF);
  rec.Event(InputEvent::Pointer(Kind::PointerMove, 1, {100.0f / 3, 1499.25f}));  // not a sixteenth: kept raw
  rec.Event(InputEvent::Pointer(Kind::PointerMove, 1, {560, 1490}));
  rec.Event(InputEvent::Keyboard(Kind::KeyDown, gd::Key::Enter));
  // The same length as the frame before, so equal neighbours are covered as well as the differing
  // third frame.
  rec.Frame(gd::InputRecorder::Quantize(1.0f / 60));
  rec.Event(InputEvent::Screen(1170, 2532));  // unchanged: not kept
  rec.Event(InputEvent::Insets({0, 102, 0, 141}));  // unchanged: not kept
  rec.Event(InputEvent::Release());
  rec.Event(InputEvent::Pause(4));
  rec.Event(InputEvent::Screen(2532, 1170));
  rec.Calendar(1767225600140000);
  rec.Frame(gd::InputRecorder::Quantize(0.0213f));
  // The second frame has no state, so three frames give two hashes, and a reader may not assume
  // one for each.
  rec.State(7);
  // No frame follows this event, so it has to come back in `after` and not in a frame.
  rec.Event(InputEvent::Pointer(Kind::PointerUp, 0, {0, 0}));
  return rec.Bytes({{"frames", 3}});
}

TEST(InputRecording, ReadsBackWhatWasRecorded) {
  gd::InputRecorder rec(nlohmann::json{{"seed", 7}, {"host", "window"}});
  std::string error;
  auto parsed = gd::InputRecording::Parse(SamplePlay(rec), "play.gdrec", error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->header, (nlohmann::json{{"seed", 7}, {"host", "window"}}));
  EXPECT_EQ(parsed->end, (nlohmann::json{{"frames", 3}}));
  EXPECT_EQ(parsed->frameCount, 3u);
  EXPECT_EQ(parsed->calendarCount, 2u);
  EXPECT_EQ(parsed->stateCount, 2u);
  const Decoded decoded(*parsed);
  const Decoded* play = &decoded;
  ASSERT_EQ(play->frames.size(), 3u);
  // Compared with the quantized length, not with 1/60 itself: the file holds whole microseconds,
  // here 16667.
  EXPECT_EQ(play->frames[0].seconds, gd::InputRecorder::Quantize(1.0f / 60));
  EXPECT_EQ(play->frames[2].seconds, gd::InputRecorder::Quantize(0.0213f));
  EXPECT_EQ(play->frames[0].events, (std::vector<InputEvent>{InputEvent::Screen(1170, 2532),
                                                             InputEvent::Insets({0, 102, 0, 141}),
                                                             InputEvent::Pointer(Kind::PointerDown, 1, {540.5f, 1500})}));
  EXPECT_EQ(play->frames[1].events,
            (std::vector<InputEvent>{InputEvent::Pointer(Kind::PointerMove, 1, {100.0f / 3, 1499.25f}),
                                     InputEvent::Pointer(Kind::PointerMove, 1, {560, 1490}),
                                     InputEvent::Keyboard(Kind::KeyDown, gd::Key::Enter)}));
  // The screen and insets fed again unchanged are missing here, while the turned screen, a real
  // change, is kept in its place after the pause.
  EXPECT_EQ(play->frames[2].events, (std::vector<InputEvent>{InputEvent::Release(), InputEvent::Pause(4),
                                                             InputEvent::Screen(2532, 1170)}));
  EXPECT_EQ(play->after, (std::vector<InputEvent>{InputEvent::Pointer(Kind::PointerUp, 0, {0, 0})}));
  EXPECT_EQ(play->calendar, (std::vector<std::int64_t>{1767225600123456, 1767225600140000}));
  EXPECT_EQ(play->states, (std::vector<std::uint32_t>{0xDEADBEEF, 7}));
}

// Files from before the state hashes (version 1, the browser's among them) read as they did: no hashes.
TEST(InputRecording, AFileWithoutStatesStillReads) {
  gd::InputRecorder rec(nlohmann::json{{"host", "browser"}});
  rec.Event(InputEvent::Pointer(Kind::PointerDown, 0, {10, 20}));
  rec.Frame(gd::InputRecorder::Quantize(1.0f / 60));
  rec.Frame(gd::InputRecorder::Quantize(1.0f / 60));
  std::string bytes = rec.Bytes({{"frames", 2}});
  // The version is the byte after the five letters of the magic. Setting it to 1 makes a valid
  // older file only because no `State` was recorded above.
  bytes[5] = 1;
  std::string error;
  auto parsed = gd::InputRecording::Parse(bytes, "old.gdrec", error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->frameCount, 2u);
  EXPECT_EQ(parsed->stateCount, 0u);
  const Decoded play(*parsed);
  ASSERT_EQ(play.frames.size(), 2u);
  EXPECT_EQ(play.frames[0].events, (std::vector<InputEvent>{InputEvent::Pointer(Kind::PointerDown, 0, {10, 20})}));

  // One the browser wrote before the hashes.
  auto browser = gd::InputRecording::Load(GD_SOURCE_DIR "/fuzz/corpus/fuzz_recording/browser-start.gdrec", error);
  ASSERT_TRUE(browser) << error;
  EXPECT_EQ(browser->header["host"], "browser");
  EXPECT_GT(browser->frameCount, 100u);
  EXPECT_EQ(browser->stateCount, 0u);
}

TEST(InputRecording, QuantizedFramesAreWholeMicroseconds) {
  for (float dt : {1.0f / 24, 1.0f / 60, 1.0f / 144, 0.0f, 0.25f}) {
    float q = gd::InputRecorder::Quantize(dt);
    // Half a microsecond of rounding plus a little for the float. Cutting off instead of rounding
    // would fail: 1/60 is 16666.67 microseconds, and 16666 is 0.67 away.
    EXPECT_NEAR(q, dt, 0.6e-6) << dt;
    // Quantizing twice must change nothing, so a host that runs on the quantized length and a
    // replay that reads it back step by the same float.
    EXPECT_EQ(gd::InputRecorder::Quantize(q), q) << dt;
  }
}

// A focus loss is one event; replayed, it lifts what was held just as it did live.
TEST(InputRecording, FocusLossIsOneEventThatReplaysTheSameReleases) {
  gd::InputRecorder rec{nlohmann::json::object()};
  gd::Input live;
  // The tap passes on what is fed to `live`, but frames are recorded by hand below. `rec` is
  // declared first, so it outlives the lambda that refers to it.
  live.SetTap([&](const InputEvent& e) { rec.Event(e); });
  live.PointerDown(0, {10, 20});
  live.KeyDown(gd::Key::Left);
  live.BeginFrame(0);
  rec.Frame(0.016f);
  // A finger and a key are both held here, yet the recording must hold a single release event, not
  // one for each.
  live.ReleaseAll();
  live.BeginFrame(0.016);
  rec.Frame(0.016f);

  std::string error;
  auto parsed = gd::InputRecording::Parse(rec.Bytes({}), "focus.gdrec", error);
  ASSERT_TRUE(parsed) << error;
  const Decoded decoded(*parsed);
  const Decoded* play = &decoded;
  ASSERT_EQ(play->frames.size(), 2u);
  EXPECT_EQ(play->frames[1].events, (std::vector<InputEvent>{InputEvent::Release()}));

  gd::Input replayed;
  for (const auto& frame : play->frames) {
    // A frame's events go in before its `BeginFrame`, in the order they were fed live; that is why
    // the ended touch and the lifted key show in the second frame.
    for (const InputEvent& e : frame.events) e.ApplyTo(replayed);
    replayed.BeginFrame(0);
  }
  ASSERT_EQ(replayed.touchCount(), 1);
  EXPECT_EQ(replayed.GetTouch(0).phase, gd::TouchPhase::Ended);
  EXPECT_TRUE(replayed.GetKeyUp(gd::Key::Left));
  EXPECT_FALSE(replayed.GetKey(gd::Key::Left));
}

TEST(InputRecording, EveryCutShortFileIsRefusedWithWhere) {
  gd::InputRecorder rec(nlohmann::json{{"seed", 1}});
  const std::string whole = SamplePlay(rec);
  // Tries every proper prefix, from no bytes at all to one byte short. Even a cut between two
  // records must fail, because the end record is then missing.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    std::string error;
    EXPECT_FALSE(gd::InputRecording::Parse(whole.substr(0, size), "cut.gdrec", error)) << size;
    // `rfind` with position 0 can only match at the start, so this asks whether the error begins
    // with the file and the byte.
    EXPECT_EQ(error.rfind("cut.gdrec: byte ", 0), 0u) << size << ": " << error;
    EXPECT_NE(error.find("(frame "), std::string::npos) << error;
  }
}

TEST(InputRecording, DamagedFilesNameWhatIsWrong) {
  gd::InputRecorder rec(nlohmann::json{{"seed", 1}});
  const std::string whole = SamplePlay(rec);
  // For `{"seed":1}`, 10 characters long, this is 6 + 4 + 10 = 20, the offset of the first record.
  const std::size_t body = 6 + 4 + rec.header().dump().size();  // magic, version, header length, header
  // Inserts without overwriting. At `body` the new bytes become the first record, so the parser
  // meets them before any frame, as the repeat and state cases need.
  auto with = [&](std::size_t at, std::string bytes) { return whole.substr(0, at) + bytes + whole.substr(at); };
  auto replaced = [&](std::size_t at, char c) {
    std::string s = whole;
    s[at] = c;
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  // Bytes with zeros in them are given a length, since a plain literal would end at the first
  // zero. In the insets case the last number, 80 80 08, carries seven bits a byte, lowest first: 8
  // << 14 = 131072.
  const Case cases[] = {
      {"not a recording", "PNG\x0d\x0a", "byte 0 (frame 0): not a recorded play"},
      {"a later version", replaced(5, 3), "version 3, this build reads versions 1 to 2"},
      {"version 0", replaced(5, 0), "version 0, this build reads versions 1 to 2"},
      {"a header that is not an object", std::string("GDREC\x01\x02\0\0\0[]", 12), "the header is not a JSON object"},
      {"an unknown record", with(body, "\x3f"), "unknown record 0x3f"},
      {"a raw flag on a frame", with(body, "\x81"), "unknown record 0x81"},
      {"a key the game does not know", with(body, std::string("\x08\x63")), "key 99 is not one the game knows"},
      {"a screen of no pixels", with(body, std::string("\x07\x00\x05", 3)), "a screen of 0x5 pixels"},
      {"insets wider than any screen", with(body, std::string("\x0c\x00\x00\x00\x80\x80\x08", 7)),
       "safe-area insets of 0, 0, 0, 131072 pixels"},
      {"a first frame that repeats", with(body, "\x01"), "the first frame repeats a frame that is not there"},
      {"a state before any frame", with(body, std::string("\x0d\x01\x02\x03\x04", 5)),
       "a frame's state before the first frame"},
      {"bytes after the end", whole + "x", "1 bytes after the end record"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(gd::InputRecording::Parse(c.bytes, "bad.gdrec", error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(error.rfind("bad.gdrec: byte ", 0), 0u) << c.name << ": " << error;
  }
}

TEST(InputRecording, AMissingFileIsNamed) {
  std::string error;
  EXPECT_FALSE(gd::InputRecording::Load("/nonexistent/play.gdrec", error));
  // The whole text is compared: with no file there is no byte or frame to name.
  EXPECT_EQ(error, "/nonexistent/play.gdrec: cannot be replayed: it does not exist");
}

// Numbers a recorder never writes: deltas that would overflow, a calendar out of the clock's range, fingers and
// positions out of range. Each is refused where it is, never wrapped.
TEST(InputRecording, NumbersOutOfRangeAreRefusedNotWrapped) {
  gd::InputRecorder rec(nlohmann::json::object());
  const std::string empty = rec.Bytes({});
  const std::size_t body = 6 + 4 + 2;  // magic, version, header length, "{}"
  // Puts the bytes between the header and the end record of an empty play, so the rest of the file
  // is well formed and only the inserted record can be refused.
  auto with = [&](std::string bytes) { return empty.substr(0, body) + bytes + empty.substr(body); };
  // Seven bits a byte, lowest first, with the high bit set on all but the last: 300 becomes AC 02.
  // Zero still gives one byte, from the push after the loop.
  auto varint = [](std::uint64_t v) {
    std::string out;
    for (; v >= 0x80; v >>= 7) out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    out.push_back(static_cast<char>(v));
    return out;
  };
  // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
  // become 0, 1, 2, 3. The shift is done unsigned, so INT64_MIN does not overflow and becomes the
  // largest 64-bit value.
  auto zigzag = [](std::int64_t v) { return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63); };
  const std::int64_t kMax = std::numeric_limits<std::int64_t>::max(), kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  // Several cases sit just past a limit (finger 1000001, reason 256), others at the ends of the
  // integer range, where adding before checking would overflow. The second case names frame 1
  // because its first frame, exactly 3600000000, is still allowed. Pointer numbers count
  // sixteenths: 16'000'000'016 is 1'000'000'001 pixels.
  const Case cases[] = {
      {"a frame of INT64_MAX", with("\x02" + varint(zigzag(kMax))), "a frame outside 0 to 3600000000 microseconds"},
      {"frames that add up past INT64_MAX",
       with("\x02" + varint(zigzag(3600000000)) + "\x02" + varint(zigzag(kMax))), "(frame 1): a frame outside"},
      {"pointer deltas of INT64_MIN", with("\x03" + varint(0) + varint(zigzag(kMin)) + varint(zigzag(kMin))),
       "a position more than 62500000 pixels out"},
      {"a pointer far out", with("\x03" + varint(0) + varint(zigzag(16'000'000'016)) + varint(0)), "pixels out"},
      {"calendar readings that add up past INT64_MAX",
       with("\x0a" + varint(zigzag(kMax)) + "\x0a" + varint(zigzag(kMax))), "a calendar reading more than"},
      {"a calendar after 2262", with("\x0a" + varint(zigzag(9'300'000'000'000'000))), "a calendar reading more than"},
      {"a finger past the largest id", with("\x03" + varint(1000001) + varint(0) + varint(0)),
       "finger 1000001 is out of range"},
      {"a host pause past the largest reason", with("\x0e" + varint(256)), "a host pause of reason 256 (at most 255)"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(gd::InputRecording::Parse(c.bytes, "big.gdrec", error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
  // The largest values a recorder does write still read.
  gd::InputRecorder edge(nlohmann::json::object());
  // The finger and the 3600-second frame sit exactly on their limits, which are inclusive.
  // 60000000 is a multiple of 256 and so exact as a float, which lets the event be compared for
  // equality.
  edge.Calendar(8'000'000'000'000'000);
  edge.Event(InputEvent::Pointer(Kind::PointerDown, 1000000, {-60000000, 60000000}));
  edge.Frame(3600);
  std::string error;
  auto play = gd::InputRecording::Parse(edge.Bytes({}), "edge.gdrec", error);
  ASSERT_TRUE(play) << error;
  const Decoded decoded(*play);
  EXPECT_EQ(decoded.calendar, (std::vector<std::int64_t>{8'000'000'000'000'000}));
  EXPECT_EQ(decoded.frames.at(0).events.at(0), InputEvent::Pointer(Kind::PointerDown, 1000000, {-60000000, 60000000}));
}

// The header and end record nest at most 64 deep (the difference a replay prints walks them recursively), and
// hold at most 1 MiB each.
TEST(InputRecording, JsonNestedTooDeepOrTooLargeIsRefused) {
  // Built by hand so that `endText` goes in byte for byte: an empty header, one frame record, then
  // the end record's tag 0x0b with the text's length in four bytes, lowest first. The prefix
  // contains zeros, hence its explicit length of 15.
  auto withEnd = [](const std::string& endText) {
    std::string out = std::string("GDREC\x01\x02\0\0\0{}\x02\x20\x0b", 15);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((endText.size() >> (8 * i)) & 0xFF));
    return out + endText;
  };
  // The object is the first level, so only `depth` - 1 brackets follow: 64 gives 63 arrays.
  // `depth` must be at least 1, or the count turns into a huge size.
  auto nested = [](int depth) { return "{\"runner\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}"; };
  std::string error;
  EXPECT_TRUE(gd::InputRecording::Parse(withEnd(nested(64)), "deep.gdrec", error)) << error;
  EXPECT_FALSE(gd::InputRecording::Parse(withEnd(nested(65)), "deep.gdrec", error));
  EXPECT_NE(error.find("the end record nests deeper than 64 levels"), std::string::npos) << error;
  // Far past the limit, at a depth where code that calls itself once a level could run out of
  // stack.
  EXPECT_FALSE(gd::InputRecording::Parse(withEnd(nested(70000)), "deep.gdrec", error));
  // Brackets inside strings are text, not nesting.
  EXPECT_TRUE(gd::InputRecording::Parse(withEnd("{\"a\":\"" + std::string(100, '[') + "\\\"\"}"), "s.gdrec", error))
      << error;
  // 1048576 letters plus the 8 characters around them make 1048584 bytes, just over the limit,
  // with nesting of only one level.
  EXPECT_FALSE(gd::InputRecording::Parse(withEnd("{\"a\":\"" + std::string(1u << 20, 'x') + "\"}"), "big.gdrec", error));
  EXPECT_NE(error.find("more than 1048576"), std::string::npos) << error;
}

}  // namespace
