#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CommandLine.h"
#include "app/RunGeardash.h"

namespace app {
namespace {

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
    const float t = a.frames.Next();
    EXPECT_EQ(t, b.frames.Next());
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
  EXPECT_EQ(out.find("ran "), std::string::npos) << out;
}

TEST(GeardashProgram, AScriptThatIsNoFileIsRefusedAndNothingRuns) {
  const std::string dir = std::string(::testing::TempDir()) + "gd_cli_folder";
  std::string out;
  EXPECT_EQ(RunGeardash("--headless --seconds 1 --data-dir " + dir + " --script " + std::string(::testing::TempDir()),
                        &out),
            2);
  EXPECT_NE(out.find("is a folder"), std::string::npos) << out;
  EXPECT_EQ(out.find("ran "), std::string::npos) << out;
  out.clear();
  EXPECT_EQ(RunGeardash("--headless --seconds 1 --data-dir " + dir + " --script /dev/zero", &out), 2);
  EXPECT_NE(out.find("is a device"), std::string::npos) << out;
}

// The last level index overflowed the generation counter (UBSan ends the run at the first overflow).
TEST(GeardashProgram, TheLastLevelIndexRunsWithoutOverflow) {
  const std::string dir = std::string(::testing::TempDir()) + "gd_cli_last_level";
  std::string out;
  EXPECT_EQ(RunGeardash("--headless --seconds 1 --level 2147483647 --data-dir " + dir, &out), 0) << out;
  EXPECT_NE(out.find("ran 60 frames"), std::string::npos) << out;
}

// A summary that cannot be written, or a last save that failed, is not a success.
TEST(GeardashProgram, LostOutputAndFailedSavesMakeTheExitCodeNonZero) {
  const std::string dir = std::string(::testing::TempDir()) + "gd_cli_full";
  std::string out;
  EXPECT_EQ(RunGeardash("--headless --seconds 1 --data-dir " + dir + " --summary /dev/full", &out), 1) << out;
  EXPECT_NE(out.find("cannot write the summary /dev/full"), std::string::npos) << out;

  // A data folder that is a file: every save fails (the benchmark's save at the end of the first loading).
  const std::string blocked = std::string(::testing::TempDir()) + "gd_cli_blocked";
  std::FILE* f = std::fopen(blocked.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  out.clear();
  EXPECT_EQ(RunGeardash("--headless --seconds 10 --data-dir " + blocked, &out), 3) << out;
  EXPECT_NE(out.find("the last save of " + blocked + "/prefs.json failed"), std::string::npos) << out;
}

}  // namespace
}  // namespace app
