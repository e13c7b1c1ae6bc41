// Recorded plays: what a host feeds comes back event for event and frame for frame, and a damaged file is refused
// with the file, the byte and the frame named.
#include "platform/input/InputRecording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gd::InputEvent;
using Kind = gd::InputEvent::Kind;

// A small play: a drag at fractional and awkward positions, keys, a focus loss, a resize, a notch and gesture bar,
// two calendar readings, frames of equal and different lengths.
std::string SamplePlay(gd::InputRecorder& rec) {
  rec.Event(InputEvent::Screen(1170, 2532));
  rec.Event(InputEvent::Insets({0, 102, 0, 141}));
  rec.Event(InputEvent::Pointer(Kind::PointerDown, 1, {540.5f, 1500}));
  rec.Calendar(1767225600123456);
  rec.Frame(gd::InputRecorder::Quantize(1.0f / 60));
  rec.Event(InputEvent::Pointer(Kind::PointerMove, 1, {100.0f / 3, 1499.25f}));  // not a sixteenth: kept raw
  rec.Event(InputEvent::Pointer(Kind::PointerMove, 1, {560, 1490}));
  rec.Event(InputEvent::Keyboard(Kind::KeyDown, gd::Key::Enter));
  rec.Frame(gd::InputRecorder::Quantize(1.0f / 60));
  rec.Event(InputEvent::Screen(1170, 2532));  // unchanged: not kept
  rec.Event(InputEvent::Insets({0, 102, 0, 141}));  // unchanged: not kept
  rec.Event(InputEvent::Release());
  rec.Event(InputEvent::Screen(2532, 1170));
  rec.Calendar(1767225600140000);
  rec.Frame(gd::InputRecorder::Quantize(0.0213f));
  rec.Event(InputEvent::Pointer(Kind::PointerUp, 0, {0, 0}));
  return rec.Bytes({{"frames", 3}});
}

TEST(InputRecording, ReadsBackWhatWasRecorded) {
  gd::InputRecorder rec(nlohmann::json{{"seed", 7}, {"host", "window"}});
  std::string error;
  auto play = gd::InputRecording::Parse(SamplePlay(rec), "play.gdrec", error);
  ASSERT_TRUE(play) << error;
  EXPECT_EQ(play->header, (nlohmann::json{{"seed", 7}, {"host", "window"}}));
  EXPECT_EQ(play->end, (nlohmann::json{{"frames", 3}}));
  ASSERT_EQ(play->frames.size(), 3u);
  EXPECT_EQ(play->frames[0].seconds, gd::InputRecorder::Quantize(1.0f / 60));
  EXPECT_EQ(play->frames[2].seconds, gd::InputRecorder::Quantize(0.0213f));
  EXPECT_EQ(play->frames[0].events, (std::vector<InputEvent>{InputEvent::Screen(1170, 2532),
                                                             InputEvent::Insets({0, 102, 0, 141}),
                                                             InputEvent::Pointer(Kind::PointerDown, 1, {540.5f, 1500})}));
  EXPECT_EQ(play->frames[1].events,
            (std::vector<InputEvent>{InputEvent::Pointer(Kind::PointerMove, 1, {100.0f / 3, 1499.25f}),
                                     InputEvent::Pointer(Kind::PointerMove, 1, {560, 1490}),
                                     InputEvent::Keyboard(Kind::KeyDown, gd::Key::Enter)}));
  EXPECT_EQ(play->frames[2].events, (std::vector<InputEvent>{InputEvent::Release(), InputEvent::Screen(2532, 1170)}));
  EXPECT_EQ(play->after, (std::vector<InputEvent>{InputEvent::Pointer(Kind::PointerUp, 0, {0, 0})}));
  EXPECT_EQ(play->calendar, (std::vector<std::int64_t>{1767225600123456, 1767225600140000}));
}

TEST(InputRecording, QuantizedFramesAreWholeMicroseconds) {
  for (float dt : {1.0f / 24, 1.0f / 60, 1.0f / 144, 0.0f, 0.25f}) {
    float q = gd::InputRecorder::Quantize(dt);
    EXPECT_NEAR(q, dt, 0.6e-6) << dt;
    EXPECT_EQ(gd::InputRecorder::Quantize(q), q) << dt;
  }
}

// A focus loss is one event; replayed, it lifts what was held just as it did live.
TEST(InputRecording, FocusLossIsOneEventThatReplaysTheSameReleases) {
  gd::InputRecorder rec{nlohmann::json::object()};
  gd::Input live;
  live.SetTap([&](const InputEvent& e) { rec.Event(e); });
  live.PointerDown(0, {10, 20});
  live.KeyDown(gd::Key::Left);
  live.BeginFrame(0);
  rec.Frame(0.016f);
  live.ReleaseAll();
  live.BeginFrame(0.016);
  rec.Frame(0.016f);

  std::string error;
  auto play = gd::InputRecording::Parse(rec.Bytes({}), "focus.gdrec", error);
  ASSERT_TRUE(play) << error;
  ASSERT_EQ(play->frames.size(), 2u);
  EXPECT_EQ(play->frames[1].events, (std::vector<InputEvent>{InputEvent::Release()}));

  gd::Input replayed;
  for (const auto& frame : play->frames) {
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
  for (std::size_t size = 0; size < whole.size(); ++size) {
    std::string error;
    EXPECT_FALSE(gd::InputRecording::Parse(whole.substr(0, size), "cut.gdrec", error)) << size;
    EXPECT_EQ(error.rfind("cut.gdrec: byte ", 0), 0u) << size << ": " << error;
    EXPECT_NE(error.find("(frame "), std::string::npos) << error;
  }
}

TEST(InputRecording, DamagedFilesNameWhatIsWrong) {
  gd::InputRecorder rec(nlohmann::json{{"seed", 1}});
  const std::string whole = SamplePlay(rec);
  const std::size_t body = 6 + 4 + rec.header().dump().size();  // magic, version, header length, header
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
  const Case cases[] = {
      {"not a recording", "PNG\x0d\x0a", "byte 0 (frame 0): not a recorded play"},
      {"a later version", replaced(5, 2), "version 2, this build reads version 1"},
      {"a header that is not an object", std::string("GDREC\x01\x02\0\0\0[]", 12), "the header is not a JSON object"},
      {"an unknown record", with(body, "\x3f"), "unknown record 0x3f"},
      {"a raw flag on a frame", with(body, "\x81"), "unknown record 0x81"},
      {"a key the game does not know", with(body, std::string("\x08\x63")), "key 99 is not one the game knows"},
      {"a screen of no pixels", with(body, std::string("\x07\x00\x05", 3)), "a screen of 0x5 pixels"},
      {"insets wider than any screen", with(body, std::string("\x0c\x00\x00\x00\x80\x80\x08", 7)),
       "safe-area insets of 0, 0, 0, 131072 pixels"},
      {"a first frame that repeats", with(body, "\x01"), "the first frame repeats a frame that is not there"},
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
  EXPECT_EQ(error, "/nonexistent/play.gdrec: cannot be read");
}

}  // namespace
