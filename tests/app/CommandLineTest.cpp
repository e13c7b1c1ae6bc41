#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/RunGeardash.h"
#include "platform/storage/FolderLock.h"

namespace app {
namespace {

// The list mixes flags without a value, values as the next argument and one value joined by '=',
// so an argument taken wrongly would shift those after it.
TEST(CommandLine, ParsesEveryFlagInBothSpellings) {
  AppOptions o;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(
      {"--headless", "--seed", "42", "--data-dir=/tmp/x", "--assets", "a", "--seconds", "2.5", "--script", "s.txt",
       "--log-level", "warning", "--level", "7", "--dump-level", "out.json", "--check-content"},
      o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.assets, "a");
  EXPECT_DOUBLE_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.logLevel, gd::LogLevel::Warning);
  EXPECT_EQ(o.level, 7);
  EXPECT_EQ(o.dumpLevel, "out.json");
  EXPECT_TRUE(o.checkContent);
}

TEST(CommandLine, FrameProfiles) {
  AppOptions sixty;
  std::string error;
  // Without a frame option a step is 1/60 of a second.
  ASSERT_TRUE(ParseCommandLine({"--headless"}, sixty, error)) << error;
  EXPECT_FLOAT_EQ(sixty.frames.Next(), 1.0f / 60);
  AppOptions fps;
  ASSERT_TRUE(ParseCommandLine({"--fps=144"}, fps, error)) << error;
  EXPECT_FLOAT_EQ(fps.frames.Next(), 1.0f / 144);
  // The jitter is drawn from --seed, wherever that stands on the line.
  AppOptions a, b, c;
  ASSERT_TRUE(ParseCommandLine({"--frame-times", "jitter:8-50", "--seed", "5"}, a, error)) << error;
  ASSERT_TRUE(ParseCommandLine({"--seed", "5", "--frame-times", "jitter:8-50"}, b, error)) << error;
  ASSERT_TRUE(ParseCommandLine({"--seed", "6", "--frame-times", "jitter:8-50"}, c, error)) << error;
  bool differs = false;
  for (int i = 0; i < 10; ++i) {
    // Every profile moves on by one frame per turn, so the three stay in step. The same seed must
    // give exactly equal floats, hence EXPECT_EQ and no tolerance.
    const float t = a.frames.Next();
    EXPECT_EQ(t, b.frames.Next());
    // One difference in ten frames is enough, since two seeds may agree on a single frame by
    // chance.
    differs |= t != c.frames.Next();
  }
  EXPECT_TRUE(differs);
}

TEST(CommandLine, RejectsWhatItCannotUse) {
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--seed"}, "--seed"},
      {{"--seed", "-3"}, "-3"},
      {{"--seed", "12x"}, "12x"},
      {{"--seconds", "soon"}, "soon"},
      {{"--log-level", "loud"}, "loud"},
      {{"--headless=yes"}, "no value"},
      {{"positional"}, "positional"},
      {{"--level", "-2"}, "-2"},
      {{"--level", "1.5"}, "1.5"},
      {{"--dump-level"}, "--dump-level"},
      {{"--check-content=1"}, "no value"},
      {{"--log-level", "fatal"}, "message, warning, error or silent"},  // says what would do
      {{"--quality", "5"}, "'5' for --quality"},  // the help says 0 .. 4
      {{"--quality", "2147483647"}, "2147483647"},
      {{"--seconds", " 1"}, "' 1'"},  // strtod would skip the space
      {{"--seconds", "0x10"}, "0x10"},  // ... and read hex
      {{"--seconds", "1e999"}, "1e999"},
      {{"--bot-skill", " 0.5"}, "' 0.5'"},
      {{"--bot-profile", "pro"}, "'pro' for --bot-profile"},
      {{"--level", " 3"}, "' 3'"},
      {{"--fps", "0"}, "'0' for --fps"},
      {{"--fps", "2000"}, "'2000' for --fps"},
      {{"--frame-times", "jitter:50-8"}, "--frame-times: 'jitter:50-8' is not a jitter range"},
      {{"--frame-times", "/no/such/frames.txt"}, "--frame-times: /no/such/frames.txt: cannot read"},
      {{"--fps", "30", "--frame-times", "jitter:8-50"}, "cannot be used together"},
  };
  for (const Case& c : cases) {
    AppOptions o;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, o, error)) << c.args[0];
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

TEST(GeardashProgram, UnknownFlagPrintsUsageAndExitsTwo) {
  std::string out;
  EXPECT_EQ(RunGeardash("--bogus", &out), 2);
  EXPECT_NE(out.find("unknown option '--bogus'"), std::string::npos);
  EXPECT_NE(out.find("usage: geardash"), std::string::npos);
}

TEST(GeardashProgram, HeadlessRunForSecondsExitsZero) {
  std::string out;
  EXPECT_EQ(RunGeardash("--headless --seconds 5 --data-dir " + std::string(::testing::TempDir()) + "gd_cli", &out), 0)
      << out;
  // 5 seconds at the default 60 frames a second make 300 frames.
  EXPECT_NE(out.find("ran 300 frames"), std::string::npos) << out;
}

TEST(GeardashProgram, BrokenInputScriptIsNamedAndNothingRuns) {
  std::string dir = std::string(::testing::TempDir()) + "gd_cli_script";
  std::string script = dir + ".txt";
  std::FILE* f = std::fopen(script.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("0.5 press 540 1500\n1.0 wiggle 3\n", f);
  std::fclose(f);
  std::string out;
  EXPECT_EQ(RunGeardash("--headless --seconds 1 --data-dir " + dir + " --script " + script, &out), 2);
  EXPECT_NE(out.find(script + ":2:"), std::string::npos) << out;
  // Shows that the script is refused before any frame has run, and not when its bad line comes due
  // at second 1.0.
  EXPECT_EQ(out.find("ran "), std::string::npos) << out;
}

TEST(GeardashProgram, AScriptThatIsNoFileIsRefusedAndNothingRuns) {
  const std::string dir = std::string(::testing::TempDir()) + "gd_cli_folder";
  std::string out;
  // The temporary directory itself stands in for the script.
  EXPECT_EQ(RunGeardash("--headless --seconds 1 --data-dir " + dir + " --script " + std::string(::testing::TempDir()),
                        &out),
            2);
  EXPECT_NE(out.find("is a folder"), std::string::npos) << out;
  EXPECT_EQ(out.find("ran "), std::string::npos) << out;
  // Empties the first run's text so that it cannot satisfy the checks on the second.
  out.clear();
  // Reading /dev/zero never reaches an end, so the program has to refuse it by its kind and not by
  // its content.
  EXPECT_EQ(RunGeardash("--headless --seconds 1 --data-dir " + dir + " --script /dev/zero", &out), 2);
  EXPECT_NE(out.find("is a device"), std::string::npos) << out;
}

// The last level index overflowed the generation counter (UBSan ends the run at the first overflow).
TEST(GeardashProgram, TheLastLevelIndexRunsWithoutOverflow) {
  const std::string dir = std::string(::testing::TempDir()) + "gd_cli_last_level";
  std::string out;
  // 2147483647 is the largest 32-bit signed int, so adding even 1 to it overflows.
  EXPECT_EQ(RunGeardash("--headless --seconds 1 --level 2147483647 --data-dir " + dir, &out), 0) << out;
  EXPECT_NE(out.find("ran 60 frames"), std::string::npos) << out;
}

// A headless run is the same run every time: two plays of one seed leave the same files, byte for byte, the player
// record's first login (stamped while the game boots, so the simulated calendar must be in place by then) included.
TEST(GeardashProgram, TwoHeadlessRunsOfOneSeedLeaveTheSameFiles) {
  const std::string base = std::string(::testing::TempDir()) + "gd_cli_same_" + std::to_string(::getpid());
  auto files = [](const std::string& dir) {
    std::string all;
    for (const char* name : {"prefs.json", "analytics.jsonl"}) {
      std::FILE* f = std::fopen((dir + "/" + name).c_str(), "rb");
      if (!f) return std::string("missing ") + name;
      char buf[4096];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) all.append(buf, n);
      std::fclose(f);
    }
    return all;
  };
  for (const char* run : {"a", "b"}) {
    std::string out;
    ASSERT_EQ(RunGeardash("--headless --bot --levels 1 --log-level silent --data-dir " + base + run, &out), 0) << out;
  }
  const std::string a = files(base + "a");
  EXPECT_EQ(a, files(base + "b"));
  EXPECT_NE(a.find("2026-01-01T00:00:00"), std::string::npos) << "the first login is on the simulated calendar";
  std::filesystem::remove_all(base + "a");
  std::filesystem::remove_all(base + "b");
}

// A summary that cannot be written, or a last save that failed, is not a success.
TEST(GeardashProgram, LostOutputAndFailedSavesMakeTheExitCodeNonZero) {
  const std::string dir = std::string(::testing::TempDir()) + "gd_cli_full";
  std::string out;
  EXPECT_EQ(RunGeardash("--headless --seconds 1 --data-dir " + dir + " --summary /dev/full", &out), 1) << out;
  EXPECT_NE(out.find("cannot write the summary /dev/full"), std::string::npos) << out;

  // A data folder that cannot be used (a file, a folder that cannot be made): the game does not start, so no
  // progress is played that could never be saved.
  const std::string blocked = std::string(::testing::TempDir()) + "gd_cli_blocked";
  std::FILE* f = std::fopen(blocked.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  for (const std::string& folder : {blocked, std::string("/proc/nope")}) {
    out.clear();
    EXPECT_EQ(RunGeardash("--headless --seconds 10 --data-dir " + folder, &out), 2) << out;
    EXPECT_NE(out.find("the data folder " + folder + " cannot be used ("), std::string::npos) << out;
    EXPECT_EQ(out.find("ran "), std::string::npos) << out;
  }
}

// Flags a headless run cannot honour are refused with what to do, never silently ignored.
TEST(GeardashProgram, HeadlessFlagsItCannotHonourAreRefused) {
  const std::string shot = std::string(::testing::TempDir()) + "gd_cli_shot.png";
  struct Case {
    std::string args, says;
  };
  const Case cases[] = {
      {"--script /nonexistent/x", "/nonexistent/x: cannot use the input script: it does not exist"},
      {"--screenshot " + shot, "--screenshot draws a frame, which a headless run never does"},
      {"--levels 1", "--levels and --until-level count levels a player plays: add --bot"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(RunGeardash("--headless " + c.args, &out), 2) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
  }
  EXPECT_FALSE(std::filesystem::exists(shot));
}

// One game per data folder: a second instance says so and stops before it writes anything; once the first has
// ended (even killed), the folder is free again.
TEST(GeardashProgram, ASecondInstanceOnOneDataFolderStopsBeforeWriting) {
  const std::string dir = std::string(::testing::TempDir()) + "gd_cli_locked_" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  std::string error;
  gd::FolderLock::Failure failure = gd::FolderLock::Failure::None;
  {
    auto held = gd::FolderLock::Take(dir, error, failure);  // as a running game holds it
    ASSERT_TRUE(held) << error;
    std::string out;
    EXPECT_EQ(RunGeardash("--headless --seconds 1 --data-dir " + dir, &out), 2) << out;
    EXPECT_NE(out.find("the data folder " + dir + " is in use by another instance of the game"), std::string::npos)
        << out;
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "the second instance wrote into the folder";
  }
  // A holder killed with SIGKILL leaves no lock behind.
  const pid_t child = ::fork();
  if (child == 0) {
    std::string e;
    gd::FolderLock::Failure f = gd::FolderLock::Failure::None;
    std::unique_ptr<gd::FolderLock> lock;
    while (!(lock = gd::FolderLock::Take(dir, e, f))) ::usleep(1000);
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  for (int i = 0; i < 200 && gd::FolderLock::Take(dir, error, failure); ++i) ::usleep(10000);  // until it holds it
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  std::string out;
  EXPECT_EQ(RunGeardash("--headless --seconds 1 --data-dir " + dir, &out), 0) << out;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace app
