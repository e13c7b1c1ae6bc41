// --replay: a recording plays back headless and its end is checked; a broken recording, or one that does not end
// where it ended, is refused with what and where.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/GameBoot.h"
#include "app/HostInput.h"
#include "app/PlayRecording.h"
#include "app/RunGeardash.h"
#include "game/ui/PauseMenuView.h"
#include "platform/engine/Engine.h"
#include "platform/input/InputRecording.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace {

namespace fs = std::filesystem;

class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = fs::path(::testing::TempDir()) / ("gd_replay_" + std::to_string(getpid()));
    fs::create_directories(_dir);
  }
  void TearDown() override { fs::remove_all(_dir); }

  // Two seconds of a first start with a press and release in the middle, ending as `end` says; without states
  // (as the files from before them), unless `state` gives every frame's.
  std::string Write(const std::string& name, const nlohmann::json& end, std::size_t cut = 0,
                    const std::string& remoteSettings = "", std::optional<std::uint32_t> state = std::nullopt) {
    gd::InputRecorder rec(nlohmann::json{{"host", "window"}, {"seed", 3}, {"level", -1},
                                         {"remoteSettings", remoteSettings}, {"preferences", nlohmann::json::object()}});
    for (int frame = 0; frame < 120; ++frame) {
      if (frame == 60) rec.Event(gd::InputEvent::Pointer(gd::InputEvent::Kind::PointerDown, 0, {540, 500}));
      if (frame == 70) rec.Event(gd::InputEvent::Pointer(gd::InputEvent::Kind::PointerUp, 0, {600, 500}));
      rec.Frame(gd::InputRecorder::Quantize(1.0f / 60));
      if (state) rec.State(*state);
    }
    std::string bytes = rec.Bytes(end);
    if (cut > 0) bytes.resize(bytes.size() - cut);
    const std::string path = (_dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path _dir;
};

TEST_F(Replay, PlaysEveryRecordedFrameAndChecksTheEnd) {
  std::string out;
  EXPECT_EQ(RunGeardash("--headless --replay " + Write("ok.gdrec", {{"frames", 120}}) + " --summary -", &out), 0)
      << out;
  EXPECT_NE(out.find("replay " + (_dir / "ok.gdrec").string() + " reached the recorded end"), std::string::npos) << out;
  EXPECT_NE(out.find("\"frames\":120"), std::string::npos) << out;
  EXPECT_NE(out.find("frames, data in memory only"), std::string::npos) << "no --data-dir: no path to name\n" << out;

  // An end the replay does not reach: each differing field is named and the exit code says so.
  EXPECT_EQ(RunGeardash("--headless --replay " +
                            Write("other.gdrec", {{"frames", 119}, {"preferences", {{"player_data", "{}"}}}}),
                        &out),
            4)
      << out;
  EXPECT_NE(out.find("did not end where the play ended: frames: recorded 119, replayed 120"), std::string::npos)
      << out;
  EXPECT_NE(out.find("preferences \"player_data\": recorded \"{}\", replayed"), std::string::npos) << out;
  // Only differing: the save went well, and nothing says otherwise.
  EXPECT_EQ(out.find("the last save"), std::string::npos) << out;
}

// Each frame's recorded state is checked: the first frame whose state differs is named, even when the end agrees.
TEST_F(Replay, NamesTheFirstFrameWhoseStateDiffers) {
  std::string out;
  EXPECT_EQ(RunGeardash("--headless --replay " + Write("states.gdrec", {{"frames", 120}}, 0, "", 0u), &out), 4)
      << out;
  EXPECT_NE(out.find("did not end where the play ended: state: first differs at frame 1 of 120 (the replay had "
                     "runner ("),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(", money 0, phase start screen, "), std::string::npos) << out;
  EXPECT_EQ(out.find("frames: recorded"), std::string::npos) << out;
}

// The source a recording's header names is outside input: a replay never reads it (neither a local file, whose
// first bytes an error would show, nor an address).
TEST_F(Replay, NeverReadsTheRemoteSettingsTheRecordingNames) {
  const std::string secret = (_dir / "secret.txt").string();
  std::ofstream(secret) << "TOP-SECRET-LINE\n";
  struct Case {
    std::string source, shown;
  };
  const Case cases[] = {
      {secret, secret},
      {"http://127.0.0.1:9/settings.json", "http://127.0.0.1:9/settings.json"},
      // A header from an older build or a hand-made file may still hold credentials: they are never shown.
      {"http://alice:s3cret@127.0.0.1:9/settings.json?token=t0ken", "http://127.0.0.1:9/settings.json"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(RunGeardash("--headless --replay " + Write("rs.gdrec", {{"frames", 120}}, 0, c.source), &out), 0) << out;
    for (const char* hidden : {"TOP-SECRET", "alice", "s3cret", "t0ken"})
      EXPECT_EQ(out.find(hidden), std::string::npos) << hidden << "\n" << out;
    // Named once, by the line that says it is not read.
    EXPECT_EQ(out.find(c.shown), out.rfind(c.shown)) << out;
    EXPECT_NE(out.find("the recorded play read remote settings from " + c.shown +
                       "; this replay reads the shipped settings"),
              std::string::npos)
        << out;
  }
}

// --record keeps only the loggable form of the source (a recording is shared): no user, password or query.
TEST(PlayRecorder, TheHeaderKeepsOnlyTheSourcesLoggableForm) {
  app::PlayRecorder recorder("window");
  app::BootOptions boot;
  boot.assetsDir = std::string(GD_SOURCE_DIR) + "/assets";
  app::GameBoot game(boot);
  ASSERT_TRUE(game.Boot());
  recorder.Attach(game, "https://alice:s3cret@settings.example:8443/rs.json?token=t0ken#x");
  std::string error;
  auto play = gd::InputRecording::Parse(recorder.Bytes(), "r.gdrec", error);
  ASSERT_TRUE(play) << error;
  EXPECT_EQ(play->header.value("remoteSettings", std::string()), "https://settings.example:8443/rs.json");
}

// A pause the host made (a hidden page, a lost GL context) is in the recording: the replay pauses where the play
// did, so its clocks stand still as long and the tap that resumed the play resumes the replay.
TEST_F(Replay, AHostPausePausesTheReplayWhereThePlayPaused) {
  const std::string path = (_dir / "paused.gdrec").string();
  {
    app::PlayRecorder recorder("browser");
    app::BootOptions options;
    options.assetsDir = std::string(GD_SOURCE_DIR) + "/assets";
    options.seed = 5;
    app::GameBoot boot(options);
    ASSERT_TRUE(boot.Boot());
    app::PauseOnHostPause(boot);
    recorder.Attach(boot, "");
    gd::Engine& engine = boot.engine();
    gd::Input& input = engine.input();
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        const float dt = app::PlayRecorder::Quantize(1.0f / 60);
        engine.Tick(dt);
        recorder.Frame(dt);
      }
    };
    frames(90);
    input.ReleaseAll();
    input.HostPause(static_cast<int>(game::PauseReason::GraphicsLost));
    frames(60);
    auto* pause = game::PauseMenuView::Instance();
    ASSERT_TRUE(pause && pause->paused());
    EXPECT_EQ(pause->reason(), game::PauseReason::GraphicsLost);
    gd::Selectable* overlay = gd::EventSystem::FindSelectable(engine.scene(), "PauseOverlay");
    ASSERT_TRUE(overlay);
    const gd::Vector2 at = overlay->GetComponent<gd::RectTransform>()->screenRect().center();
    input.PointerDown(0, at);
    frames(1);
    input.PointerUp(0, at);
    frames(30);
    EXPECT_FALSE(pause->paused());
    EXPECT_LT(engine.time().time, engine.time().unscaledTime - 0.9);  // the second under the pause did not count
    std::string error;
    ASSERT_TRUE(recorder.Write(path, error)) << error;
  }
  std::string out;
  EXPECT_EQ(RunGeardash("--headless --replay " + path, &out), 0) << out;
  EXPECT_NE(out.find("reached the recorded end"), std::string::npos) << out;
}

TEST_F(Replay, RefusesWhatItCannotPlay) {
  const std::string cut = Write("cut.gdrec", nlohmann::json::object(), 3);
  const std::string good = Write("good.gdrec", nlohmann::json::object());
  const std::string fifo = (_dir / "fifo.gdrec").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string large = (_dir / "large.gdrec").string();
  fs::copy_file(good, large);
  fs::resize_file(large, (64u << 20) + 1);  // sparse: no disk taken
  struct Case {
    std::string args, says;
  };
  const Case cases[] = {
      {"--replay " + cut, cut + ": byte "},
      {"--replay " + (_dir / "missing.gdrec").string(), "missing.gdrec: cannot be replayed: it does not exist; nothing"},
      {"--replay " + _dir.string(), "cannot be replayed: it is a folder, not a file"},
      {"--replay /dev/zero", "/dev/zero: cannot be replayed: it is a device, not a regular file"},
      {"--replay " + fifo, "cannot be replayed: it is a FIFO, not a regular file"},
      {"--replay " + large, "cannot be replayed: it is larger than 67108864 bytes"},
      {"--replay " + good + " --bot", "it cannot be combined with --bot or --script"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(RunGeardash("--headless " + c.args, &out), 2) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
  }
}

}  // namespace
