// The window and screenshot flags of the command line.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace app {
namespace {

// Feeds ParseCommandLine argument lists directly, so no window opens: one list must parse into the
// expected fields, and each list in a table must fail with an error quoting the culprit.
TEST(WindowFlags, ParseTheirValues) {
  AppOptions o;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(
      {"--screenshot", "shot.png", "--at=12.5", "--quality", "2", "--window", "720x1280", "--bench-frames", "30"}, o,
      error))
      << error;
  EXPECT_EQ(o.screenshot, "shot.png");
  EXPECT_DOUBLE_EQ(o.at, 12.5);
  EXPECT_EQ(o.quality, 2);
  EXPECT_EQ(o.windowWidth, 720);
  EXPECT_EQ(o.windowHeight, 1280);
  EXPECT_EQ(o.benchFrames, 30);
  AppOptions defaults;
  EXPECT_EQ(defaults.windowWidth, 540);
  EXPECT_EQ(defaults.windowHeight, 960);
  // A default only: the next test has `--quality -1` refused.
  EXPECT_EQ(defaults.quality, -1);
}

TEST(WindowFlags, RejectBadValuesNamingThem) {
  // "540x96O" ends in the letter O, so a parser stopping at the first non-digit would read 540x96;
  // "10x10" is well formed yet still refused.
  const std::vector<std::vector<std::string>> cases = {
      {"--window", "540"},     {"--window", "540x"}, {"--window", "x960"},    {"--window", "10x10"},
      {"--window", "540x96O"}, {"--at", "-1"},       {"--at", "noon"},        {"--quality", "-1"},
      {"--quality", "high"},   {"--screenshot"},     {"--bench-frames", "0"},
  };
  for (const auto& args : cases) {
    AppOptions o;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(args, o, error)) << args[0];
    // The last element is the bad value, or the flag itself for the lone --screenshot.
    EXPECT_NE(error.find(args.back()), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace app
