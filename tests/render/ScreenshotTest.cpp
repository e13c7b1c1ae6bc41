// The geardash program drawing real frames under a virtual X display (Xvfb with Mesa's software renderer): the
// start screen, the run, the result platform, the race and the end screen are pictures, not blank, and no two
// the same picture. Each test starts its own Xvfb, which picks a free display number itself, so tests can run in
// parallel.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>

#include "app/RunGeardash.h"
#include "render/VirtualDisplay.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

namespace fs = std::filesystem;
using gd::test::OnPath;
using gd::test::VirtualDisplay;

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // Colours quantised to 4 bits a channel, so noise does not count.
  std::size_t DistinctColours() const {
    std::set<int> seen;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
      seen.insert((rgb[i] >> 4) << 8 | (rgb[i + 1] >> 4) << 4 | rgb[i + 2] >> 4);
    return seen.size();
  }
  // Mean absolute difference per channel, 0..255.
  double DifferenceFrom(const Image& o) const {
    if (o.rgb.size() != rgb.size() || rgb.empty()) return 255;
    double sum = 0;
    for (std::size_t i = 0; i < rgb.size(); ++i) sum += std::abs(rgb[i] - o.rgb[i]);
    return sum / static_cast<double>(rgb.size());
  }
};

Image Load(const std::string& path) {
  Image img;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &channels, 3);
  if (data) img.rgb.assign(data, data + img.width * img.height * 3);
  stbi_image_free(data);
  return img;
}

// The GL driver that Mesa loads and unloads at run time leaks a few strings; once it is unloaded its allocations
// cannot be told from ours, so the leak check is off for the drawing runs (the headless tests check the game's).
const std::string kNoDriverLeakCheck = std::string("ASAN_OPTIONS=") +
                                       (std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
                                       ":detect_leaks=0 ";

class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is missing (scripts/install-deps installs the xvfb package)";
    _dir = fs::path(::testing::TempDir()) / ("gd_shot_" + std::to_string(getpid()));
    fs::create_directories(_dir);
    _xvfb = std::make_unique<VirtualDisplay>();
    ASSERT_FALSE(_xvfb->display.empty()) << "Xvfb did not start";
  }
  void TearDown() override {
    _xvfb.reset();
    std::error_code ignored;
    fs::remove_all(_dir, ignored);
  }

  // Runs geardash on the virtual display; returns the picture (empty when it failed). A non-empty `playerRecord`
  // is stored in the data folder first, as the game keeps it under "player_data".
  Image Shoot(const std::string& name, const std::string& args, const std::string& playerRecord = "") {
    std::string png = (_dir / (name + ".png")).string();
    fs::path data = _dir / name;
    if (!playerRecord.empty()) {
      fs::create_directories(data);
      std::ofstream(data / "prefs.json") << nlohmann::json{{"player_data", playerRecord}}.dump();
    }
    std::string out;
    int code = RunGeardash("--screenshot " + png + " --log-level warning --data-dir " + data.string() + " " + args,
                           &out, "DISPLAY=" + _xvfb->display + " " + kNoDriverLeakCheck);
    EXPECT_EQ(code, 0) << out;
    if (std::getenv("GD_KEEP_SCREENSHOTS"))
      fs::copy_file(png, fs::path(std::getenv("GD_KEEP_SCREENSHOTS")) / (name + ".png"),
                    fs::copy_options::overwrite_existing);
    return Load(png);
  }

  fs::path _dir;
  std::unique_ptr<VirtualDisplay> _xvfb;
};

const std::string kRunScript = std::string(GD_SOURCE_DIR) + "/tests/render/run.script";
// A player past the tutorial whose device was measured: the first level's start screen is up by 8 s.
const std::string kSeasonedRecord = R"({"tutorialCompleted":true,"isPerformanceMeasured":true})";

// One level of seed 1, at the moments docs/screenshots shows: the start screen, two seconds into the run (the
// script taps start at 8 s), and the bot (at half skill, so it waits a moment before it claims) walking to a ring
// on the result platform, just after the race's countdown, and on the end screen before its claim.
TEST_F(Screenshot, OneLevelFromStartToEndScreenGivesFiveDifferentPictures) {
  const std::string common = "--window 270x480 --quality 3 ";
  const std::string bot = common + "--bot --bot-skill 0.5 ";
  const std::pair<const char*, Image> shots[] = {
      {"start", Shoot("start", common + "--at 8", kSeasonedRecord)},
      {"run", Shoot("run", common + "--at 12 --script " + kRunScript, kSeasonedRecord)},
      {"result-platform", Shoot("result-platform", bot + "--at 18", kSeasonedRecord)},
      {"race", Shoot("race", bot + "--at 28", kSeasonedRecord)},
      {"end-screen", Shoot("end-screen", bot + "--at 43.5", kSeasonedRecord)},
  };
  for (const auto& [name, img] : shots) {
    ASSERT_EQ(img.width, 270) << name;
    ASSERT_EQ(img.height, 480) << name;
    // A road, a sky, coins, cars and the UI: far more than a clear colour and a few labels.
    EXPECT_GT(img.DistinctColours(), 100u) << name;
  }
  for (std::size_t i = 0; i < std::size(shots); ++i)
    for (std::size_t j = i + 1; j < std::size(shots); ++j)
      EXPECT_GT(shots[i].second.DifferenceFrom(shots[j].second), 8.0) << shots[i].first << " vs " << shots[j].first;
}

// The renderer batches: one draw per mesh kind, per run of see-through meshes of one kind and per eight textures
// of unlit quads, so a phone's driver sees a handful of calls a frame whatever the level holds.
TEST_F(Screenshot, EveryPhaseIsDrawnInAtMostFifteenCalls) {
  const std::string bot = "--window 270x480 --quality 3 --bot --bot-skill 0.5 ";
  for (const auto& [name, args] : std::initializer_list<std::pair<const char*, std::string>>{
           {"start", "--window 270x480 --quality 3 --at 8"},
           {"run", "--window 270x480 --quality 3 --at 12 --script " + kRunScript},
           {"result-platform", bot + "--at 18"},
           {"race", bot + "--at 28"},
           {"end-screen", bot + "--at 43.5"},
           {"cheapest-quality", "--window 270x480 --quality 0 --at 12"}}) {
    fs::path data = _dir / (std::string("calls-") + name);
    fs::create_directories(data);
    std::ofstream(data / "prefs.json") << nlohmann::json{{"player_data", kSeasonedRecord}}.dump();
    std::string out;
    ASSERT_EQ(RunGeardash("--screenshot " + (_dir / "calls.png").string() + " --log-level message --data-dir " +
                              data.string() + " " + args,
                          &out, "DISPLAY=" + _xvfb->display + " " + kNoDriverLeakCheck),
              0)
        << out;
    const std::size_t at = out.find("the frame took ");
    ASSERT_NE(at, std::string::npos) << name << ": " << out;
    const int calls = std::atoi(out.c_str() + at + std::strlen("the frame took "));
    EXPECT_GT(calls, 2) << name;  // the scene, the composite and the UI at least
    EXPECT_LE(calls, 15) << name << ": " << out;
  }
}

TEST_F(Screenshot, SameSeedAndTimeGiveTheSamePicture) {
  Image a = Shoot("a", "--at 12 --quality 1");
  Image b = Shoot("b", "--at 12 --quality 1");
  ASSERT_FALSE(a.rgb.empty());
  EXPECT_LT(a.DifferenceFrom(b), 0.01);
}

TEST_F(Screenshot, QualityLevelsAndWindowSizeChangeThePicture) {
  Image cheapest = Shoot("q0", "--at 12 --quality 0 --window 270x480");
  Image richest = Shoot("q4", "--at 12 --quality 4 --window 270x480");
  ASSERT_EQ(cheapest.width, 270);
  ASSERT_EQ(cheapest.height, 480);
  // Half resolution, no fog and no shadows against full resolution, fog, shadows and MSAA.
  EXPECT_GT(richest.DifferenceFrom(cheapest), 1.0);
  EXPECT_GT(cheapest.DistinctColours(), 50u);
}

TEST(ScreenshotWithoutDisplay, SaysSoAndSuggestsXvfb) {
  std::string out;
  std::string png = (fs::path(::testing::TempDir()) / "gd_no_display.png").string();
  int code = RunGeardash("--screenshot " + png + " --at 1", &out, "env -u DISPLAY -u WAYLAND_DISPLAY ");
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("xvfb-run"), std::string::npos) << out;
  EXPECT_NE(out.find("--headless"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(png));
}

}  // namespace
