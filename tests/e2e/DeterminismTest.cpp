// The same content, seed, frame profile and flags give the same run: the program played twice by the bot into two
// data folders writes the same summary, the same saved record and the same analytics lines, byte for byte. The
// summary leaves the wall-clock seconds out unless --wall-time asks for them.
#include <gtest/gtest.h>

#include "e2e/BotRun.h"

namespace game::e2e {
namespace {

TEST(Determinism, TwoRunsWithTheSameSeedWriteTheSameBytes) {
  // At the default 60 fps, and with the frame times drawn at random from the seed as a browser's would come.
  for (const char* profile : {"", " --frame-times jitter:8-50"}) {
    SCOPED_TRACE(profile);
    const std::string flags = std::string("--levels 3 --seed 11 --bot-skill 0.7") + profile;
    BotRun first = RunBot(flags, kSeasonedRecord);
    BotRun second = RunBot(flags, kSeasonedRecord);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(second.exitCode, 0) << second.output;
    ASSERT_FALSE(first.summary.is_discarded()) << first.summaryText;
    EXPECT_EQ(first.summary["levelsPlayed"], 3);
    EXPECT_FALSE(first.summary.contains("wallSeconds"));
    EXPECT_FALSE(first.analyticsText.empty());
    EXPECT_EQ(first.summaryText, second.summaryText);
    EXPECT_EQ(first.prefsText, second.prefsText);
    EXPECT_EQ(first.analyticsText, second.analyticsText);
  }
}

TEST(Determinism, WallTimeIsWrittenOnlyWhenAskedFor) {
  BotRun b = RunBot("--levels 1 --wall-time", kSeasonedRecord);
  ASSERT_EQ(b.exitCode, 0) << b.output;
  ASSERT_TRUE(b.summary.contains("wallSeconds"));
  EXPECT_GT(b.summary["wallSeconds"].get<double>(), 0);
}

}  // namespace
}  // namespace game::e2e
