/*
 * Follows an input script from text to touches. Parse turns timed lines into a list of actions,
 * Load does the same from a file, and Input::Play runs the list against the engine's clock. A
 * script with any error comes back null, with the messages in the caller's vector. The playback
 * tests attach a Recorder, which samples the touches once per Update, and compare frame indexes
 * with the script's times.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/input/ScriptedInput.h"

namespace gd {
namespace {

using Kind = ScriptAction::Kind;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. The script can
// therefore still be null after a failure, and a caller that dereferences it must check first.
std::unique_ptr<ScriptedInput> ParseOk(std::string_view text) {
  std::vector<std::string> errors;
  auto script = ScriptedInput::Parse(text, "run.txt", errors);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
  return script;
}

TEST(ScriptedInput, ParsesEveryActionInTimeOrder) {
  auto script = ParseOk(
      "# warm-up\n"
      "\n"
      "3.0 hold 540 1500 1.2   # keep the finger down\n"
      "0.5 press 540 1500\n"
      "0.6 drag 540 1500 800 1500 0.5\n"
      "2.0 tap StartButton\n"
      "2.0 tap 10 20 finger 2\n"
      "2.5 click Canvas/Menu/Ok\n"
      "4 move 1 2\n"
      "4.5 release\n");
  ASSERT_TRUE(script);
  const auto& a = script->actions();
  ASSERT_EQ(a.size(), 8u);
  std::vector<Kind> kinds;
  for (auto& x : a) kinds.push_back(x.kind);
  // Sorted by time, with equal times in file order: the hold is written first but lands sixth, and
  // the two taps at 2.0 keep their order. A tap with a name becomes TapButton, one with two
  // numbers becomes Tap.
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Press, Kind::Drag, Kind::TapButton, Kind::Tap, Kind::Click, Kind::Hold,
                                      Kind::Move, Kind::Release}));
  EXPECT_EQ(a[1].from, (Vector2{540, 1500}));
  EXPECT_EQ(a[1].to, (Vector2{800, 1500}));
  EXPECT_DOUBLE_EQ(a[1].duration, 0.5);
  // Comment and blank lines count, so the number matches what a text editor shows.
  EXPECT_EQ(a[1].line, 5);
  EXPECT_EQ(a[2].target, "StartButton");
  EXPECT_EQ(a[3].finger, 2);
  EXPECT_EQ(a[4].target, "Canvas/Menu/Ok");
  EXPECT_DOUBLE_EQ(a[5].time, 3.0);
  EXPECT_DOUBLE_EQ(a[5].duration, 1.2);
}

TEST(ScriptedInput, BadLinesNameTheFileAndLine) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"soon press 1 2", "run.txt:2: expected a time in seconds"},
      {"-1 press 1 2", "run.txt:2: expected a time in seconds"},
      {"1.0", "run.txt:2: the time 1.0 has no action"},
      {"1.0 jump 1 2", "run.txt:2: unknown action \"jump\""},
      {"1.0 press 1", "run.txt:2: press takes 2 numbers"},
      {"1.0 drag 1 2 3 4", "run.txt:2: drag takes 5 numbers"},
      {"1.0 hold 1 x 2", "run.txt:2: hold: \"x\" is not a number"},
      {"1.0 hold 1 2 -3", "run.txt:2: hold: the duration must not be negative"},
      {"1.0 press 1 2 finger -1", "run.txt:2: finger needs a whole number"},
      {"1.0 click", "run.txt:2: click needs one button name"},
      {"1.0 tap Start Button", "run.txt:2: tap needs one button name"},
      {"1.0 press 1e300 2", "run.txt:2: press: \"1e300\" is not a number"},  // no float holds it
      {"1e300 press 1 2", "run.txt:2: expected a time in seconds"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    auto script = ScriptedInput::Parse(std::string("0 press 1 2\n") + c.line + "\n", "run.txt", errors);
    EXPECT_FALSE(script) << c.line;
    ASSERT_EQ(errors.size(), 1u) << c.line;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // and the message may go on after it.
    EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
  }
  // Every bad line is reported, not only the first.
  std::vector<std::string> errors;
  EXPECT_FALSE(ScriptedInput::Parse("x\n0 press 1 2\n1 fly\n", "two.txt", errors));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("two.txt:1:", 0), 0u);
  EXPECT_EQ(errors[1].rfind("two.txt:3:", 0), 0u);
}

TEST(ScriptedInput, LoadsFromAFileAndReportsAMissingOne) {
  std::string path = testing::TempDir() + "gd_script_test.txt";
  // The temporary stream closes at the end of the statement, so the text is on disk before Load
  // reads it.
  std::ofstream(path) << "0.25 tap 1 2\n";
  std::vector<std::string> errors;
  auto script = ScriptedInput::Load(path, errors);
  ASSERT_TRUE(script);
  EXPECT_EQ(script->actions().size(), 1u);
  EXPECT_EQ(script->fileName(), path);
  std::remove(path.c_str());

  // The file was just removed, and errors is still the vector from the successful load, so a size
  // of 1 also shows that load added nothing.
  EXPECT_FALSE(ScriptedInput::Load(path, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], path + ": cannot use the input script: it does not exist");
}

// Only a regular file of bounded size is read: a folder gave an empty script, a FIFO hung, /dev/zero grew for ever.
TEST(ScriptedInput, WhatIsNoScriptFileIsRefusedAtOnce) {
  std::string fifo = testing::TempDir() + "gd_script_fifo";
  // A FIFO left by an interrupted run would make mkfifo fail.
  std::remove(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string big = testing::TempDir() + "gd_script_big.txt";
  // One byte over the limit, and all of it a comment, so only the size can be the reason for
  // refusal.
  std::ofstream(big) << std::string(ScriptedInput::kMaxScriptBytes + 1, '#');
  const std::pair<std::string, std::string> cases[] = {
      {testing::TempDir(), "is a folder"},
      {fifo, "is a FIFO"},
      {"/dev/zero", "is a device"},
      {big, "is larger than"},
  };
  for (const auto& [path, why] : cases) {
    std::vector<std::string> errors;
    EXPECT_FALSE(ScriptedInput::Load(path, errors)) << path;
    ASSERT_EQ(errors.size(), 1u) << path;
    EXPECT_NE(errors[0].find(why), std::string::npos) << errors[0];
  }
  std::remove(fifo.c_str());
  std::remove(big.c_str());
}

// Records the first touch each frame.
struct Recorder : Component {
  std::vector<Touch> frames;
  std::vector<int> counts;
  void Update() override {
    Input& in = Engine::Current().input();
    counts.push_back(in.touchCount());
    // Pushes an entry even without a touch, so that frames and counts share one index. This filler
    // is also marked Ended, so a search for the lift must check for finger id 0 as well.
    frames.push_back(in.touchCount() ? in.GetTouch(0) : Touch{-1, {}, {}, TouchPhase::Ended});
  }
};

TEST(ScriptedInput, DragGivesEvenPerFrameDeltas) {
  Engine e;
  auto* rec = e.scene().CreateObject("R")->AddComponent<Recorder>();
  e.input().Play(ParseOk("0.5 drag 100 300 700 300 1.0\n"));
  e.RunFor(2.0, 1.0f / 60.0f);
  // 600 pixels over one second at 60 frames a second: 10 pixels a frame, from the frame at 0.5 s to the one at 1.5 s.
  int began = -1, ended = -1;
  for (int i = 0; i < static_cast<int>(rec->frames.size()); ++i) {
    if (rec->frames[i].phase == TouchPhase::Began) began = i;
    if (rec->frames[i].phase == TouchPhase::Ended && rec->frames[i].fingerId == 0) ended = i;
  }
  ASSERT_GE(began, 0);
  ASSERT_GT(ended, began);
  EXPECT_EQ(ended - began, 60);
  EXPECT_NEAR(rec->frames[began].position.x, 100, 0.01f);
  for (int i = began + 1; i <= ended; ++i) {
    EXPECT_NEAR(rec->frames[i].deltaPosition.x, 10.0f, 0.01f) << "frame " << i;
    EXPECT_EQ(rec->frames[i].deltaPosition.y, 0.0f);
  }
  EXPECT_NEAR(rec->frames[ended].position.x, 700, 0.01f);
  // The index exists: two seconds make about 120 frames and the lift comes near frame 90.
  EXPECT_EQ(rec->counts[ended + 1], 0);
  EXPECT_TRUE(e.input().script()->finished());
}

TEST(ScriptedInput, PressMoveReleaseAndHoldKeepTheFingerDownForTheirTime) {
  Engine e;
  auto* rec = e.scene().CreateObject("R")->AddComponent<Recorder>();
  e.input().Play(ParseOk("0.1 press 10 10\n0.2 move 30 10\n0.3 release\n1.0 hold 50 50 0.5\n"));
  e.RunFor(2.0, 0.05f);
  // Frame i runs at (i + 1) * 0.05 s.
  auto down = [&](double t) { return rec->counts[static_cast<std::size_t>(t / 0.05 + 0.5) - 1] > 0; };
  EXPECT_FALSE(down(0.05));
  EXPECT_TRUE(down(0.1));
  EXPECT_TRUE(down(0.3));  // the lift shows as Ended
  EXPECT_FALSE(down(0.35));
  EXPECT_FALSE(down(0.95));
  EXPECT_TRUE(down(1.0));
  EXPECT_TRUE(down(1.45));
  // The hold ends at 1.0 + 0.5 s, and the frame of the lift still counts as a touch.
  EXPECT_TRUE(down(1.5));
  EXPECT_FALSE(down(1.55));
  // Index 3 is the frame at 4 * 0.05 = 0.2 s, where x goes from 10 to 30.
  EXPECT_NEAR(rec->frames[3].deltaPosition.x, 20, 1e-4f);  // the move at 0.2 s
}

}  // namespace
}  // namespace gd
