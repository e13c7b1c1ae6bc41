// The geardash program drawing real frames under a virtual X display (Xvfb with Mesa's software renderer): the
// start screen and the middle of a run are pictures, not blank, and not the same picture. Each test starts its own
// Xvfb, which picks a free display number itself, so tests can run in parallel.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

namespace fs = std::filesystem;

// Runs the built geardash with `args` after a shell prefix (environment settings); output and exit code.
int RunGeardash(const std::string& args, std::string* output, const std::string& prefix) {
  std::string cmd = prefix + GD_GEARDASH_EXE + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  std::string out;
  while (fgets(buf, sizeof buf, p)) out += buf;
  int status = pclose(p);
  if (output) *output = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OnPath(const char* program) {
  std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// A virtual display for one test; `display` is empty when Xvfb could not start.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    _pid = fork();
    if (_pid == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);  // Xvfb writes the display number once it is ready
    close(fds[0]);
    if (n > 0) display = ":" + std::string(buf, static_cast<std::size_t>(n - (buf[n - 1] == '\n')));
  }
  ~VirtualDisplay() {
    if (_pid > 0) {
      kill(_pid, SIGTERM);
      waitpid(_pid, nullptr, 0);
    }
  }
  std::string display;

 private:
  pid_t _pid = -1;
};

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

  // Runs geardash on the virtual display; returns the picture (empty when it failed).
  Image Shoot(const std::string& name, const std::string& args) {
    std::string png = (_dir / (name + ".png")).string();
    std::string out;
    int code =
        RunGeardash("--screenshot " + png + " --log-level warning --data-dir " + (_dir / name).string() + " " + args,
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

TEST_F(Screenshot, StartScreenRunAndResultPlatformAreDifferentPictures) {
  Image start = Shoot("start", "--at 12");
  Image run = Shoot("run", "--at 16 --script " + kRunScript);
  Image result = Shoot("result", "--at 30 --script " + kRunScript);  // the short first level is over by then
  ASSERT_EQ(start.width, 540);
  ASSERT_EQ(start.height, 960);
  // A road, a sky, coins, gates and the UI: far more than a clear colour and a few labels.
  for (const Image* img : {&start, &run, &result}) EXPECT_GT(img->DistinctColours(), 200u);
  EXPECT_GT(run.DifferenceFrom(start), 8.0);
  EXPECT_GT(result.DifferenceFrom(start), 8.0);
  EXPECT_GT(result.DifferenceFrom(run), 8.0);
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
