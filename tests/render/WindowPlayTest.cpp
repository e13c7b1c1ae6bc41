// One level played in a real window under a virtual X display: the bot plays through the desktop's pointer (XTest
// events, as xdotool sends them, through GLFW and the window into the game) to the end screen and its claim, with
// the play recorded; the recording replayed headless reaches the same saved record, byte for byte, and the same
// state at every frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/RunGeardash.h"
#include "platform/input/InputRecording.h"
#include "render/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The recording written again record for record, with the state of frame `changed` (from 1; 0: none) altered.
std::string WithStateChanged(const std::string& bytes, std::uint64_t changed) {
  using Kind = gd::InputRecording::Record::Kind;
  std::string error;
  std::optional<gd::InputRecording> play = gd::InputRecording::Parse(bytes, "play.gdrec", error);
  if (!play) return error;
  gd::InputRecorder rec(play->header);
  gd::InputRecording::Cursor cursor(*play);
  gd::InputRecording::Record r;
  while (cursor.Next(r)) {
    if (r.kind == Kind::Event) rec.Event(r.event);
    if (r.kind == Kind::Frame) rec.Frame(r.seconds);
    if (r.kind == Kind::Calendar) rec.Calendar(r.calendar);
    if (r.kind == Kind::State) rec.State(rec.frames() == changed ? r.state ^ 1u : r.state);
  }
  return rec.Bytes(play->end);
}

// A virtual display, a scratch folder, and the environment that runs the program on that display.
class WindowPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gd::test::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is missing (scripts/install-deps installs the xvfb package)";
    _xvfb = std::make_unique<gd::test::VirtualDisplay>();
    ASSERT_FALSE(_xvfb->display.empty()) << "Xvfb did not start";
    dir = fs::path(::testing::TempDir()) / ("gd_window_play_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Mesa's GL driver leaks a few strings when it unloads; the headless replays check the game's leaks.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env = "DISPLAY=" + _xvfb->display + " ASAN_OPTIONS=" + (asan ? asan : "") + ":detect_leaks=0 ";
  }
  void TearDown() override {
    _xvfb.reset();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  fs::path dir;
  std::string env;

 private:
  std::unique_ptr<gd::test::VirtualDisplay> _xvfb;
};

TEST_F(WindowPlay, TheBotPlaysALevelInAWindowAndItsRecordingReplaysHeadlessToTheSameRecord) {
  const fs::path recording = dir / "play.gdrec";
  std::string out;
  // A small window at the cheapest quality and 30 frames a second keeps this a few seconds of drawing.
  int code = RunGeardash("--bot --until-level 1 --window 180x320 --quality 0 --fps 30 --log-level warning --data-dir " +
                             (dir / "window").string() + " --record " + recording.string(),
                         &out, env);
  ASSERT_EQ(code, 0) << out;
  const std::string windowRecord = ReadFile(dir / "window" / "prefs.json");
  const auto player = nlohmann::json::parse(nlohmann::json::parse(windowRecord)["player_data"].get<std::string>());
  EXPECT_EQ(player["levelIndex"], 1) << "the level was not won and claimed in the window";
  ASSERT_TRUE(fs::exists(recording)) << out;
  std::printf("a one-level recording from the window: %ju bytes\n", static_cast<std::uintmax_t>(fs::file_size(recording)));

  code = RunGeardash("--headless --replay " + recording.string() + " --data-dir " + (dir / "replay").string() +
                         " --summary " + (dir / "summary.json").string(),
                     &out);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("reached the recorded end"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(dir / "replay" / "prefs.json"), windowRecord);
  const auto summary = nlohmann::json::parse(ReadFile(dir / "summary.json"));
  EXPECT_EQ(summary["won"], 1);
  EXPECT_EQ(summary["finalLevelIndex"], 1);
  EXPECT_EQ(summary["money"], player["money"]);

  // Every frame's state was kept, and the replay checks each: one altered is named as the first that differs.
  const std::string bytes = ReadFile(recording);
  ASSERT_EQ(WithStateChanged(bytes, 0), bytes);
  std::string error;
  const std::uint64_t frames = gd::InputRecording::Parse(bytes, "play.gdrec", error)->stateCount;
  EXPECT_EQ(frames, summary["frames"].get<std::uint64_t>());
  std::ofstream(dir / "changed.gdrec", std::ios::binary) << WithStateChanged(bytes, frames / 2);
  EXPECT_EQ(RunGeardash("--headless --replay " + (dir / "changed.gdrec").string(), &out), 4) << out;
  EXPECT_NE(out.find("state: first differs at frame " + std::to_string(frames / 2) + " of " + std::to_string(frames)),
            std::string::npos)
      << out;
}

// On real clocks the frames last what they last; the recording keeps them, with a scripted drag, and the replay
// ends at the same game time to the bit.
TEST_F(WindowPlay, ARealClockPlayIsRecordedAndReplaysToTheSameEnd) {
  std::ofstream(dir / "drag.txt") << "0.3 drag 100 300 150 300 0.5\n1.0 press 120 200\n1.4 release\n";
  const fs::path recording = dir / "clock.gdrec";
  std::string out;
  ASSERT_EQ(RunGeardash("--seconds 1.5 --window 180x320 --quality 0 --log-level warning --script " +
                            (dir / "drag.txt").string() + " --data-dir " + (dir / "window").string() + " --record " +
                            recording.string(),
                        &out, env),
            0)
      << out;
  EXPECT_EQ(RunGeardash("--headless --replay " + recording.string() + " --data-dir " + (dir / "replay").string(), &out),
            0)
      << out;
  EXPECT_NE(out.find("reached the recorded end"), std::string::npos) << out;
}

}  // namespace
