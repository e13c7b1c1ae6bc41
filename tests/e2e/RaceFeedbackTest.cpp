// What the race tells the player, in the booted game: the "YOU" marker during the countdown, the progress bar that
// follows both cars, the opponent's paint kept apart from every car on offer, the race's sounds, and the end
// screen's time, margin, money and coach line, driven by taps on the race controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/RaceDriver.h"
#include "game/racing/CarBehaviourController.h"
#include "game/racing/CarPaint.h"
#include "game/racing/RaceRecord.h"
#include "game/services/AudioManager.h"
#include "game/state/PlayerData.h"
#include "game/ui/EndMenuView.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {
namespace {

using e2e::RaceDriver;
using test::TestWorld;

test::TestWorldOptions ReturningPlayer() {
  test::TestWorldOptions options;
  options.playerData = R"({"tutorialCompleted":true,"keyCount":50,"isPerformanceMeasured":true})";
  return options;
}

// Taps the big shift button (the gear-up button for the last gear) `delay` seconds after it lights up, and nitrous
// with the last shift, as a thumb would.
struct Thumb : gd::Component {
  TestWorld* world = nullptr;
  RaceMenuView* view = nullptr;
  float delay = 0;
  double litAt = -1;
  int taps = 0;
  void Update() override {
    gd::Button* button = view->shiftButton->interactable ? view->shiftButton : view->gearUpButton;
    const double now = gd::Engine::Current().time().time;
    if (!button->interactable || !view->gameObject()->activeInHierarchy()) {
      litAt = -1;
      return;
    }
    if (litAt < 0) litAt = now;
    if (now - litAt < delay - 1e-6) return;
    if (button == view->gearUpButton) world->ClickButton("Canvas/RaceMenu/NitrousButton");
    world->ClickButton(button == view->shiftButton ? "Canvas/RaceMenu/ShiftButton" : "Canvas/RaceMenu/GearUpButton");
    ++taps;
    litAt = -1;
  }
};

struct Played {
  AudioManager* audio;
  long Count(const std::string& name) const { return std::count(audio->played().begin(), audio->played().end(), name); }
};

// The run's start and the track's end, a car chosen, then the race tapped through with `delay`; returns at the end
// screen.
void DriveRace(TestWorld& world, RaceDriver& race, float delay, std::vector<std::string>* countdownChecks = nullptr,
               float frame = TestWorld::kFrame, const std::function<void()>& eachFrame = {}) {
  race.StartAndEndTrack();
  race.ChooseCar(1);
  auto* view = world.Get<RaceMenuView>();
  auto* thumb = world.engine().scene().CreateObject("Thumb")->AddComponent<Thumb>();
  thumb->world = &world;
  thumb->view = view;
  thumb->delay = delay;
  gd::Transform* marker = race.PlayerCar()->transform()->Find("YouMarker");
  ASSERT_NE(marker, nullptr);
  for (int i = 0; i < static_cast<int>(90 / frame) && !world.Get<EndMenuView>()->shown(); ++i) {
    world.engine().Tick(frame);
    if (eachFrame) eachFrame();
    if (!countdownChecks || race.log.race < 0) continue;
    const bool counting = view->countDownText->gameObject()->activeSelf();
    if (marker->gameObject()->activeSelf() != counting)
      countdownChecks->push_back("the marker " + std::string(counting ? "hides" : "shows") + " at " +
                                 std::to_string(race.Now() - race.log.race) + " s after ON_RACE");
  }
}

TEST(RaceFeedback, MarkerShowsDuringTheCountdownOnlyAndTheBarFollowsTheCars) {
  TestWorld world(ReturningPlayer());
  RaceDriver race(world);
  race.StartAndEndTrack();
  race.ChooseCar(1);
  auto* view = world.Get<RaceMenuView>();
  gd::GameObject* marker = race.PlayerCar()->transform()->Find("YouMarker")->gameObject();
  EXPECT_FALSE(marker->activeSelf());
  for (int i = 0; i < 600 && race.log.race < 0; ++i) world.Step();
  ASSERT_GE(race.log.race, 0);
  world.Step();
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_EQ(view->currentShiftText->text, "0TH");
  world.RunFor(2.9);
  EXPECT_TRUE(marker->activeSelf());
  world.RunFor(0.2);  // the countdown is over
  EXPECT_FALSE(marker->activeSelf());

  // Both cars on the bar, at their share of the way from their start to the line, each in its car's paint.
  ASSERT_NE(view->progressBar, nullptr);
  const float width = view->progressBar->sizeDelta.x;
  world.ClickButton("Canvas/RaceMenu/ShiftButton");
  world.RunFor(4);
  const RaceRecord& record = RaceRecord::Current();
  const float line = view->platform()->finishTrigger->bounds().min.z;
  auto share = [&](CarBase* car, float distance) {
    const float front = car->gameObject()->GetComponent<gd::BoxCollider>()->bounds().max.z;
    return (front - (line - distance)) / distance;
  };
  const float player = share(race.PlayerCar(), record.playerDistance);
  const float opponent = share(race.OpponentCar(), record.opponentDistance);
  EXPECT_GT(player, 0.01f);
  EXPECT_GT(opponent, player);  // the opponent shifts by itself, on time; the player has launched only
  EXPECT_NEAR(view->playerProgressMarker->anchoredPosition.x, player * width, width * 0.01f);
  EXPECT_NEAR(view->opponentProgressMarker->anchoredPosition.x, opponent * width, width * 0.01f);
  auto paint = [](gd::RectTransform* dot) { return dot->gameObject()->GetComponent<gd::Image>()->color; };
  EXPECT_LT(PaintDistance(paint(view->playerProgressMarker), BodyPaint(*race.PlayerCar()->transform())), 1e-3f);
  EXPECT_LT(PaintDistance(paint(view->opponentProgressMarker), BodyPaint(*race.OpponentCar()->transform())), 1e-3f);
  EXPECT_TRUE(TestWorld::Errors().empty()) << TestWorld::Errors().front();
}

TEST(RaceFeedback, EndScreenExplainsAWonRaceAndTheRaceSounds) {
  TestWorld world(ReturningPlayer());
  RaceDriver race(world);
  std::vector<std::string> markerFaults;
  DriveRace(world, race, 0.0f, &markerFaults);
  EXPECT_TRUE(markerFaults.empty()) << markerFaults.front();
  auto* end = world.Get<EndMenuView>();
  ASSERT_TRUE(end->shown());
  ASSERT_TRUE(LevelData::Instance().IsLevelCompleted) << "tapping on time wins the first level";
  const RaceSummary summary = Summarise(RaceRecord::Current(), true);
  ASSERT_GT(RaceRecord::Current().playerTime, 0) << "the winner crossed the line";
  EXPECT_EQ(end->raceTimeText->text, "TIME " + SecondsText(RaceRecord::Current().playerTime));
  EXPECT_EQ(end->marginText->text, "WON BY " + SecondsText(summary.margin));
  EXPECT_GT(summary.margin, 0);
  EXPECT_LT(summary.coach.lateShiftCost, 0.1f) << "a thumb that taps the frame the button lights is on time";
  EXPECT_EQ(end->coachText->text, "Perfect shifts!");
  // The coach's model agrees with the race as driven: the player's presses, and the opponent's own shifts.
  const RaceRecord& record = RaceRecord::Current();
  EXPECT_NEAR(CoachRaceTime(record.player, record.requests, 1e9f, record.nitrous, record.playerDistance),
              record.playerTime, 0.03f);
  if (record.opponentTime > 0) {
    EXPECT_NEAR(CoachRaceTime(record.opponent, {}, 0, {}, record.opponentDistance), record.opponentTime, 0.03f);
  }
  const LevelData& level = LevelData::Instance();
  std::string money = "EARNED +$" + std::to_string(level.MoneyGained());
  if (level.MoneySpent() > 0) money += "  SPENT -$" + std::to_string(level.MoneySpent());
  EXPECT_EQ(end->moneyText->text, money + "  WIN BONUS +$5");

  const Played played{AudioManager::Instance()};
  EXPECT_EQ(played.Count("countdown-beep"), 3);
  EXPECT_EQ(played.Count("countdown-go"), 1);
  EXPECT_EQ(played.Count("shift-clunk"), 5) << "one a shift";
  EXPECT_EQ(played.Count("nitrous-whoosh"), 1);
  EXPECT_EQ(played.Count("race-win"), 1);
  EXPECT_EQ(played.Count("race-lose"), 0);
  EXPECT_EQ(played.Count("run-music"), 1);
  EXPECT_FALSE(AudioManager::Instance()->Find("run-music")->Source->isPlaying()) << "the music is the run's";
  EXPECT_TRUE(TestWorld::Errors().empty()) << TestWorld::Errors().front();
}

// A car that never left the line finished nothing: the end screen says so instead of a worked-out time.
TEST(RaceFeedback, EndScreenOfACarThatNeverMovedSaysDnf) {
  TestWorld world(ReturningPlayer());
  RaceDriver race(world);
  DriveRace(world, race, 1e6f);
  auto* end = world.Get<EndMenuView>();
  ASSERT_TRUE(end->shown());
  EXPECT_FALSE(LevelData::Instance().IsLevelCompleted);
  EXPECT_EQ(end->raceTimeText->text, "DNF: NEVER LEFT THE LINE");
  EXPECT_EQ(end->marginText->text, "NO SHIFT, NO START");
  EXPECT_EQ(end->coachText->text, "Tap SHIFT NOW when the countdown ends: your car waits for you.");
}

// The shift zone and the nitrous look follow the race as a thumb 0.1 s late drives it: the needle stays short of
// the zone while the gear accelerates and is in it whenever the big button's spot can shift; the flame burns at the
// player car's exhaust and the speed lines stream exactly while the nitrous pushes, and both are gone after.
TEST(RaceFeedback, ShiftZoneAndNitrousLookFollowTheRace) {
  TestWorld world(ReturningPlayer());
  RaceDriver race(world);
  auto* view = world.Get<RaceMenuView>();
  ASSERT_NE(view->shiftZoneNeedle, nullptr);
  ASSERT_NE(view->speedLines, nullptr);
  std::vector<std::string> faults;
  int zoneFrames = 0, burnFrames = 0, afterBurn = 0;
  bool wasDue = false;
  float lastPower = 1;
  // (What changed this frame shows from the next frame on: only states that held for two frames are judged.)
  auto check = [&] {
    if (!view->gameObject()->activeInHierarchy() || !race.PlayerCar()) return;
    const float needle = view->shiftZoneNeedle->anchorMin.x;
    // (The last upshift is the gear-up button's, standing in the big button's place.)
    const bool due = view->shiftButton->interactable || view->gearUpButton->interactable, held = due == wasDue;
    wasDue = due;
    if (due) ++zoneFrames;
    if (held && due != (needle >= view->shiftZoneStart) && view->shiftZoneNeedle->gameObject()->activeSelf())
      faults.push_back("needle at " + std::to_string(needle) + (due ? " with the shift due" : " while accelerating"));
    const float power = race.PlayerCar()->gameObject()->GetComponent<CarBehaviourController>()->NitrousPower();
    gd::Transform* flame = race.PlayerCar()->transform()->Find("NitrousFlame");
    const bool burning = power > 1.01f, flameShown = flame && flame->gameObject()->activeSelf();
    if (burning) ++burnFrames;
    if (!burning && burnFrames > 0) ++afterBurn;
    const bool lines = view->speedLines->gameObject()->activeSelf();
    if (power > 1.05f && lastPower > 1.05f && (!flameShown || !lines)) faults.push_back("nitrous pushes without its look");
    if (power <= 1.0f && lastPower <= 1.0f && (flameShown || lines)) faults.push_back("the look without nitrous");
    lastPower = power;
    if (flame && flame->localPosition().z >= 0) faults.push_back("the flame is not behind the car");
  };
  DriveRace(world, race, 0.1f, nullptr, TestWorld::kFrame, check);
  ASSERT_TRUE(world.Get<EndMenuView>()->shown());
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
  EXPECT_GT(zoneFrames, 5);
  EXPECT_GT(burnFrames, 30) << "the burn was seen";
  EXPECT_GT(afterBurn, 0) << "and its end";
  EXPECT_TRUE(TestWorld::Errors().empty()) << TestWorld::Errors().front();
}

TEST(RaceFeedback, ATapOnTheFirstLitFrameIsOnTimeAtAnyFrameRate) {
  for (float fps : {24.0f, 144.0f}) {
    TestWorld world(ReturningPlayer());
    RaceDriver race(world);
    DriveRace(world, race, 0.0f, nullptr, 1.0f / fps);
    ASSERT_TRUE(world.Get<EndMenuView>()->shown()) << fps << " fps";
    const RaceRecord& record = RaceRecord::Current();
    const RaceSummary summary = Summarise(record, LevelData::Instance().IsLevelCompleted);
    // A frame's wait before each of five taps is all a thumb can do: it stays within the coach's "perfect".
    EXPECT_LT(summary.coach.lateShiftCost, 0.05f + 5.0f / fps) << fps << " fps";
    if (record.playerTime > 0) {
      EXPECT_NEAR(CoachRaceTime(record.player, record.requests, 1e9f, record.nitrous, record.playerDistance),
                  record.playerTime, 2.0f / fps)
          << fps << " fps";
    }
    EXPECT_TRUE(TestWorld::Errors().empty()) << TestWorld::Errors().front();
  }
}

TEST(RaceFeedback, LateShiftsAreCountedAgainstShiftingOnTime) {
  TestWorld world(ReturningPlayer());
  RaceDriver race(world);
  DriveRace(world, race, 1.5f);
  auto* end = world.Get<EndMenuView>();
  ASSERT_TRUE(end->shown());
  const bool won = LevelData::Instance().IsLevelCompleted;
  const RaceSummary summary = Summarise(RaceRecord::Current(), won);
  // Five shifts, each 1.5 s late: the late launch costs all of its 1.5 s, the later ones part of theirs.
  EXPECT_GT(summary.coach.lateShiftCost, 1.5f);
  EXPECT_LT(summary.coach.lateShiftCost, 7.5f);
  EXPECT_EQ(end->coachText->text.rfind("Late shifts cost " + SecondsText(summary.coach.lateShiftCost), 0), 0u)
      << end->coachText->text;
  EXPECT_EQ(end->marginText->text, std::string(won ? "WON BY " : "LOST BY ") + SecondsText(summary.margin));
  const RaceRecord& record = RaceRecord::Current();
  if (record.playerTime > 0) {
    EXPECT_NEAR(CoachRaceTime(record.player, record.requests, 1e9f, record.nitrous, record.playerDistance),
                record.playerTime, 0.03f);
  }
  if (!won) {
    EXPECT_EQ(AudioManager::Instance()->played().back(), "race-lose");
    EXPECT_EQ(summary.coach.onTimeWins, summary.coach.onTimeTime < summary.opponentTime);
  }
  EXPECT_TRUE(TestWorld::Errors().empty()) << TestWorld::Errors().front();
}

TEST(RaceFeedback, OpponentPaintDiffersFromEveryCarOnOfferOnEveryAuthoredLevel) {
  TestWorld world(ReturningPlayer());
  world.Step();
  auto* platform = world.Get<ResultPlatformController>();
  std::map<std::string, gd::Color> standPaints;  // each model's paint the first time it stands on offer
  for (int level = 0; level < 15; ++level) {
    PlayerData::Instance().levelIndex = level;
    world.Raise(CharacterEventType::ON_FINISH);
    world.Step(2);  // generated: painted already, before the start
    ASSERT_EQ(LevelData::Instance().CurrentLevelIndex, level);
    platform = world.Get<ResultPlatformController>();
    const gd::Color opponent = BodyPaint(*platform->opponentCar->transform());
    int offered = 0;
    for (int i = 0; RaceCarTemplate* car = platform->SelectableCar(i); ++i, ++offered) {
      const gd::Color paint = BodyPaint(car->spawnedCar->transform());
      EXPECT_GE(PaintDistance(opponent, paint), kDistinctPaint)
          << "level " << level << ", stand " << i << " (" << car->name << ")";
      // A copy that raced as a repainted opponent earlier shows its own paint on a stand again.
      auto [seen, first] = standPaints.try_emplace(car->name, paint);
      EXPECT_LT(PaintDistance(seen->second, paint), 1e-3f) << car->name << " on level " << level;
    }
    EXPECT_EQ(offered, 3) << "level " << level;
  }
  EXPECT_TRUE(TestWorld::Errors().empty()) << TestWorld::Errors().front();
}

}  // namespace
}  // namespace game
