// The bot's human profiles: a thumb's reaction to the shift button, drawn per tap in game time, so the same seed
// shifts alike at 30, 60 and 120 frames a second; the profiles are ordered as their players are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "game/racing/RaceMenuView.h"
#include "platform/ui/Button.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using test::TestWorld;

// Seconds from each moment the shift buttons open to the bot's upshift landing (the view counts it on the tap),
// over one level's race, the first time the level is played.
std::vector<double> ShiftDelays(const char* profile, double fps, std::uint64_t seed) {
  test::TestWorldOptions options;
  options.startLevel = 0;
  options.seed = seed;
  options.playerData = R"({"tutorialCompleted":true,"isPerformanceMeasured":true})";
  options.frames = gd::FrameTimes::PerSecond(fps);
  TestWorld world(options);
  std::vector<double> delays;
  if (!world.loaded) return delays;
  app::Bot bot(world.engine(), {.seed = seed, .human = *app::HumanProfile(profile)});
  double openedAt = -1;
  int gear = 0;
  bool raced = false;
  const double end = world.engine().time().unscaledTime + 120;
  while (world.engine().time().unscaledTime < end) {
    bot.BeforeFrame();
    world.Step();
    RaceMenuView* view = world.Get<RaceMenuView>();
    if (!view || !view->gameObject()->activeInHierarchy()) {
      if (raced) break;  // the race is over
      continue;
    }
    raced = true;
    const double now = world.engine().time().unscaledTime;
    if (view->currentGear() > gear) {
      if (openedAt >= 0) delays.push_back(now - openedAt);
      openedAt = -1;
    }
    gear = view->currentGear();
    const bool open = (view->shiftButton && view->shiftButton->interactable) ||
                      (view->gearUpButton && view->gearUpButton->interactable);
    if (open && openedAt < 0) openedAt = now;
    if (!open) openedAt = -1;
  }
  return delays;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

TEST(HumanBot, ProfilesAreNamedAndOrdered) {
  EXPECT_FALSE(app::HumanProfile("perfect"));  // the frame-perfect bot is no human
  EXPECT_FALSE(app::HumanProfile("Median"));
  auto expert = app::HumanProfile("expert"), median = app::HumanProfile("median"),
       careless = app::HumanProfile("careless");
  ASSERT_TRUE(expert && median && careless);
  EXPECT_TRUE(expert->on && median->on && careless->on);
  EXPECT_LT(expert->reactionMedian, median->reactionMedian);
  EXPECT_LT(median->reactionMedian, careless->reactionMedian);
  EXPECT_LT(expert->aimErrorMm, careless->aimErrorMm);
  EXPECT_LT(expert->keyIgnoreChance, careless->keyIgnoreChance);
}

TEST(HumanBot, ShiftsAReactionTimeAfterTheButtonOpens) {
  // Over three seeds' races: the median thumb lands about its reaction plus the tap's hold after the button
  // opens, never within a frame of it; the careless one clearly later.
  std::vector<double> median, careless;
  for (std::uint64_t seed : {1, 2, 3}) {
    for (double d : ShiftDelays("median", 60, seed)) median.push_back(d);
    for (double d : ShiftDelays("careless", 60, seed)) careless.push_back(d);
  }
  ASSERT_GE(median.size(), 12u);
  ASSERT_GE(careless.size(), 12u);
  EXPECT_GE(*std::min_element(median.begin(), median.end()), 0.1);
  EXPECT_NEAR(Median(median), 0.25 + 0.07, 0.08);
  EXPECT_GT(Median(careless), Median(median) + 0.12);
}

TEST(HumanBot, ShiftsAlikeAt30_60And120FramesASecond) {
  // The n-th shift's reaction is drawn in game time, so the frame rate moves each landing by at most a frame or
  // two (the press and the lift each land on a frame).
  const std::vector<double> at60 = ShiftDelays("median", 60, 4);
  ASSERT_GE(at60.size(), 4u);
  for (double fps : {30.0, 120.0}) {
    SCOPED_TRACE(fps);
    const std::vector<double> other = ShiftDelays("median", fps, 4);
    ASSERT_EQ(other.size(), at60.size());
    for (std::size_t i = 0; i < at60.size(); ++i) EXPECT_NEAR(other[i], at60[i], 2.0 / 30 + 1e-6) << "shift " << i;
  }
}

TEST(HumanBot, TheSameSeedPlaysTheSameRace) {
  EXPECT_EQ(ShiftDelays("careless", 60, 9), ShiftDelays("careless", 60, 9));
}

}  // namespace
}  // namespace game
