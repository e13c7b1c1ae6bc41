// The coach's race model on cars worked out by hand: a glide from v0 to v1 over T covers v0 T + (v1 - v0) 2T / pi.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "game/racing/RaceCoach.h"
#include "game/racing/RaceRecord.h"

namespace game {
namespace {

// The 2 / pi share in the hand-worked distances comes from a quarter-sine speed curve, whose mean
// is 2 / pi of its end value.
constexpr float kPi = std::numbers::pi_v<float>;
// Has two uses below: as the on-time moment it means the model never shifts by itself, and as a
// race time it means the car never arrives.
constexpr float kInf = std::numeric_limits<float>::infinity();

// One gear: 0 -> 10 over 2 s covers 40 / pi, then 10 a second.
const GearTables kOneGear{{10}, {2}};
// Two gears: at 2 s the car stands at 40 / pi doing 10; 10 -> 20 over 1 s covers 10 + 20 / pi.
const GearTables kTwoGears{{10, 20}, {2, 1}};
// Distance covered at 3 s with both shifts on time: 12.73 + 10 + 6.37 = 29.10. From there the car
// does 20, so a race of this plus 40 ends at 3 + 2 = 5 s.
const float kTwoGearsAt3 = 40 / kPi + 10 + 20 / kPi;

// A request holds its time and whether it is an upshift. Up to onTimeFrom the listed presses are
// followed; from then on the model shifts at the earliest moment itself. So 0 ignores the presses
// and infinity uses nothing else.
struct TimingCase {
  const char* what;
  GearTables car;
  std::vector<ShiftRequest> presses;
  float onTimeFrom;
  float distance;
  float expected;
};

TEST(RaceCoach, RaceTimeFollowsTheShifts) {
  // The late shift worked through: launched at 0, the car does 10 from 2 s to 3 s and covers 10
  // more units, then glides to 20 by 4 s. It is now 10 units past the 3 s mark of the on-time run,
  // with 30 left at 20 a second: 4 + 1.5 = 5.5 s. The lost second costs half, because the car was
  // already at half its top speed.
  const std::vector<TimingCase> cases = {
      {"one gear, launched at once", kOneGear, {}, 0, 40 / kPi + 20, 4.0f},
      {"one gear, launched half a second late", kOneGear, {{0.5f, true}}, kInf, 40 / kPi + 20, 4.5f},
      {"two gears on time", kTwoGears, {}, 0, kTwoGearsAt3 + 40, 5.0f},
      {"second shift a second late: the second costs half of it",
       kTwoGears,
       {{0, true}, {3, true}},
       kInf,
       kTwoGearsAt3 + 40,
       5.5f},
      {"a press before the buttons are back waits for them",
       kTwoGears,
       {{0, true}, {1.5f, true}},
       kInf,
       kTwoGearsAt3 + 40,
       5.0f},
      {"a downshift at the start is refused",
       kTwoGears,
       {{0, false}, {0, true}, {2, true}},
       kInf,
       kTwoGearsAt3 + 40,
       5.0f},
      {"stopped at 1 s with nothing pressed: on time from then", kTwoGears, {}, 1, kTwoGearsAt3 + 40, 6.0f},
      {"presses after the on-time moment are not taken",
       kTwoGears,
       {{0, true}, {2.5f, true}},
       2,
       kTwoGearsAt3 + 40,
       5.0f},
      {"never launched", kTwoGears, {}, kInf, 10, kInf},
      {"a car with no gears never moves", GearTables{}, {}, 0, 10, kInf},
  };
  for (const TimingCase& c : cases) {
    const float t = CoachRaceTime(c.car, c.presses, c.onTimeFrom, {}, c.distance);
    // Infinite times are checked apart, since the difference of two infinities is not a number and
    // has no distance to compare.
    if (std::isinf(c.expected))
      EXPECT_TRUE(std::isinf(t)) << c.what << ": " << t;
    else
      EXPECT_NEAR(t, c.expected, 0.005f) << c.what;
  }
}

TEST(RaceCoach, NitrousMultipliesTheMotionAfterItsRamp) {
  // At a steady 10 from 2 s on: a burn of factor 2 for 1 s adds 10 x (1/3 of the 0.5 s out-quad ramp + 0.5 s).
  NitrousUse nitrous{true, 2, 2, 1};
  // Without nitrous: 2 s for the glide and 30 units at 10, so 5 s. The burn adds 8.33 units, worth
  // 0.83 s at that speed, which brings the finish to about 4.17 s, after the burn has ended at 3
  // s.
  const float distance = 40 / kPi + 30;
  EXPECT_NEAR(CoachRaceTime(kOneGear, {}, 0, {}, distance), 5.0f, 0.005f);
  EXPECT_NEAR(CoachRaceTime(kOneGear, {}, 0, nitrous, distance), 5.0f - (1.0f / 3 + 0.5f), 0.005f);
  // Lasting 1 s, it ends at -2 s, so the time must equal the run without nitrous.
  nitrous.at = -3;  // fired during the countdown: burnt out before the start
  EXPECT_NEAR(CoachRaceTime(kOneGear, {}, 0, nitrous, distance), 5.0f, 0.005f);
}

TEST(RaceCoach, OnTimeShiftsComeWhenTheGlidesWholeMillisecondsHavePassed) {
  // The second glide of 0.7505 s counts as 750 ms, so the third shift is due at 2.750 and not
  // 2.7505; the tolerance of 0.00001 tells the two apart. The last glide's length affects no
  // result, as no shift follows it.
  const std::vector<float> at = OnTimeShifts({{5, 10, 15}, {2.0f, 0.7505f, 1.0f}});
  ASSERT_EQ(at.size(), 3u);
  EXPECT_FLOAT_EQ(at[0], 0);
  EXPECT_FLOAT_EQ(at[1], 2.0f);
  EXPECT_NEAR(at[2], 2.750f, 1e-5f);
}

TEST(RaceCoach, VerdictWeighsTheLateShiftsAgainstTheOpponent) {
  const std::vector<ShiftRequest> late{{0, true}, {3, true}};
  const float distance = kTwoGearsAt3 + 40;
  struct Case {
    float opponentTime;
    bool won;
    bool onTimeWins;
    std::string line;
  };
  for (const Case& c :
       std::vector<Case>{{5.2f, false, true, "Late shifts cost 0.50 s. Shifting on time would have won!"},
                         {4.9f, false, false, "Late shifts cost 0.50 s. Even on time you lose: buy more parts."},
                         {6.0f, true, true, "Late shifts cost 0.50 s. Shift the moment the button turns green."}}) {
    const CoachVerdict verdict = Coach(kTwoGears, late, {}, distance, c.opponentTime);
    EXPECT_NEAR(verdict.lateShiftCost, 0.5f, 0.005f);
    EXPECT_NEAR(verdict.onTimeTime, 5.0f, 0.005f);
    EXPECT_EQ(verdict.onTimeWins, c.onTimeWins) << c.opponentTime;
    EXPECT_EQ(CoachLine(verdict, c.won), c.line);
  }
  const CoachVerdict onTime = Coach(kTwoGears, {{0, true}, {2, true}}, {}, distance, 4.0f);
  EXPECT_LT(onTime.lateShiftCost, 0.01f);
  EXPECT_EQ(CoachLine(onTime, true), "Perfect shifts!");
  EXPECT_EQ(CoachLine(onTime, false), "Perfect shifts. Buy more parts on the run for more power.");
  EXPECT_EQ(CoachLine(Coach(kTwoGears, {}, {}, distance, 4.0f), false),
            "Tap SHIFT NOW when the countdown ends: your car waits for you.");
}

// The race steps the coach's models a little at a time, behind the race so every press is in before the model
// passes it; finished on the end screen they must give exactly what one whole run gives.
TEST(RaceCoach, SteppedWhileTheRaceRunsGivesTheWholeRunsTime) {
  const GearTables car{{9, 14, 20, 26}, {2.0f, 1.5f, 1.6f, 1.8f}};
  const NitrousUse nitrous{true, 3.1f, 1.4f, 2.2f};
  const std::vector<std::vector<ShiftRequest>> drives = {
      {},
      {{0.3f, true}, {2.4f, true}, {4.6f, true}, {5.0f, false}, {5.9f, true}, {7.2f, true}},
      {{0.0f, true}, {2.0f, true}, {3.5f, true}, {5.1f, true}},
  };
  for (const auto& presses : drives) {
    for (float onTimeFrom : {0.0f, kInf}) {
      CoachRun run(car, onTimeFrom, 160);
      std::vector<ShiftRequest> known;
      NitrousUse nitrousKnown;
      for (float now = 0; now < 12; now += 0.02f) {
        for (const ShiftRequest& p : presses)
          if (p.at <= now && p.at > now - 0.02f) known.push_back(p);
        if (nitrous.at <= now) nitrousKnown = nitrous;
        run.AdvanceTo(now - 0.25f, known, nitrousKnown);
      }
      EXPECT_EQ(run.Finish(presses, nitrous), CoachRaceTime(car, presses, onTimeFrom, nitrous, 160))
          << presses.size() << " presses, on time from " << onTimeFrom;
    }
  }
  EXPECT_EQ(CoachRun().Finish({}, {}), kInf);  // never started
}

TEST(RaceCoach, SummaryTakesTheLineTimesAndWorksOutACarStoppedShort) {
  RaceRecord record;
  // A record of a race that never started yields no summary, even when the result passed in is a
  // win.
  EXPECT_FALSE(Summarise(record, true).known);
  record.started = true;
  record.player = kTwoGears;
  record.opponent = kTwoGears;
  record.playerDistance = record.opponentDistance = kTwoGearsAt3 + 40;
  record.requests = {{0, true}, {3, true}};
  // Slightly off the model's 5.50 s on purpose: the summary must show the time measured at the
  // line. The margin is 5.51 - 5.02 = 0.49 s, and the on-time 5.0 s would just have beaten 5.02.
  record.playerTime = 5.51f;  // measured at the line
  record.opponentTime = 5.02f;
  RaceSummary lost = Summarise(record, false);
  EXPECT_TRUE(lost.known);
  EXPECT_FLOAT_EQ(lost.playerTime, 5.51f);
  EXPECT_NEAR(lost.margin, 0.49f, 1e-4f);
  EXPECT_TRUE(lost.coach.onTimeWins);

  // The opponent stopped short of the line 2 s after the player won: its time comes from its tables (on time).
  record.requests = {{0, true}, {2, true}};
  record.playerTime = 5.0f;
  // A negative time stands for a car that did not reach the line.
  record.opponentTime = -1;
  record.opponent = {{10, 15}, {2, 1}};
  record.stoppedAt = 7;
  RaceSummary won = Summarise(record, true);
  // 2 s and 1 s of glides, then the rest at 15: of 69.10 units, 12.73 + 10 + 3.18 are covered by
  // then, leaving 43.18, or 2.88 s. That makes about 5.88 s and a margin of 0.88 s.
  const float opponentTime = 2 + 1 + (record.opponentDistance - 40 / kPi - 10 - 10 / kPi) / 15;
  EXPECT_NEAR(won.opponentTime, opponentTime, 0.005f);
  EXPECT_NEAR(won.margin, opponentTime - 5.0f, 0.005f);
  EXPECT_EQ(SecondsText(12.345f), "12.35 s");
  // An infinite time, the model's answer for a car that never arrives, is shown as dashes.
  EXPECT_EQ(SecondsText(kInf), "--");
}

TEST(RaceCoach, ShiftGradeByHowLongAfterTheButtonsOpened) {
  const std::pair<float, const char*> cases[] = {{0.0f, "PERFECT"}, {0.149f, "PERFECT"}, {0.15f, "GOOD"},
                                                 {0.349f, "GOOD"},   {0.35f, "LATE"},     {5.0f, "LATE"}};
  for (auto [late, grade] : cases) EXPECT_STREQ(ShiftGrade(late), grade) << late;
}

}  // namespace
}  // namespace game
