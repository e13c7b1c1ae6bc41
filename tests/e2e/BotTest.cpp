// The bot plays the shipped levels through the touch screen alone. At full skill it wins every authored level
// within three attempts, so none of them is unwinnable; at no skill it wins fewer, so skill matters.
#include <gtest/gtest.h>

#include <cstdio>

#include "e2e/BotRun.h"

namespace game::e2e {
namespace {

constexpr int kAuthoredLevels = 15;

TEST(Bot, AtFullSkillWinsEveryAuthoredLevelWithinThreeAttempts) {
  // At most three attempts for each of the levels; the run stops as soon as the last authored level is won.
  BotRun run =
      RunBot("--levels " + std::to_string(3 * kAuthoredLevels) + " --until-level " + std::to_string(kAuthoredLevels),
             kSeasonedRecord);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_FALSE(run.summary.is_discarded()) << run.summaryText;
  const nlohmann::json& s = run.summary;
  std::printf("full skill: %d won, %d lost, %d restarts, at most %d attempts on a level\n", s["won"].get<int>(),
              s["lost"].get<int>(), s["restarts"].get<int>(), s["mostAttempts"].get<int>());
  EXPECT_EQ(s["finalLevelIndex"], kAuthoredLevels) << run.summaryText;
  EXPECT_EQ(s["won"], kAuthoredLevels);
  EXPECT_LE(s["mostAttempts"].get<int>(), 3) << run.summaryText;
  EXPECT_EQ(s["errors"], 0) << run.output;
}

// The same at the slowest screen a phone has and under a browser's jitter (bench/frame_rates.sh runs every rate).
TEST(Bot, AtFullSkillWinsEveryAuthoredLevelAtAnyFrameRate) {
  for (const char* profile : {"--fps 24", "--frame-times jitter:8-50"}) {
    SCOPED_TRACE(profile);
    BotRun run = RunBot(std::string(profile) + " --levels " + std::to_string(3 * kAuthoredLevels) +
                            " --until-level " + std::to_string(kAuthoredLevels),
                        kSeasonedRecord);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_FALSE(run.summary.is_discarded()) << run.summaryText;
    const nlohmann::json& s = run.summary;
    std::printf("full skill, %s: %d won, %d lost, at most %d attempts on a level\n", profile, s["won"].get<int>(),
                s["lost"].get<int>(), s["mostAttempts"].get<int>());
    EXPECT_EQ(s["finalLevelIndex"], kAuthoredLevels) << run.summaryText;
    EXPECT_LE(s["mostAttempts"].get<int>(), 3) << run.summaryText;
    EXPECT_EQ(s["errors"], 0) << run.output;
  }
}

TEST(Bot, AtNoSkillWinsFewerLevels) {
  BotRun full = RunBot("--levels 10", kSeasonedRecord);
  BotRun none = RunBot("--levels 10 --bot-skill 0", kSeasonedRecord);
  ASSERT_EQ(full.exitCode, 0) << full.output;
  ASSERT_EQ(none.exitCode, 0) << none.output;
  const int fullWins = full.summary["won"].get<int>(), noWins = none.summary["won"].get<int>();
  std::printf("of 10 levels played: %d won at skill 1, %d at skill 0\n", fullWins, noWins);
  EXPECT_LT(noWins, fullWins);
  EXPECT_EQ(none.summary["errors"], 0) << none.output;
}

// A first start opens with the tutorial's showroom overview; the bot leaves it, confirms each step and wins.
TEST(Bot, FirstStartPlaysThroughTheTutorial) {
  BotRun run = RunBot("--levels 1");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.summary["levelsPlayed"], 1) << run.summaryText;
  EXPECT_NE(run.prefsText.find(R"(\"tutorialCompleted\":true)"), std::string::npos) << run.prefsText;
}

}  // namespace
}  // namespace game::e2e
