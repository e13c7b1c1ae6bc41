// The run of the first shipped level, headless: the runner keeps to a known lane and meets the pick-ups and part
// gates the generator laid there. After each one the balances, the saved money and keys, the collected power and
// the collected car values are what the rules say; an unaffordable gate refuses, and the fourth refusal restarts
// the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/level/LevelPoolManager.h"
#include "game/runner/CollectibleBase.h"
#include "game/runner/Gate.h"
#include "game/state/LevelCarBonuses.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/WorldText.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;
using test::TestWorld;

// The collected car value a part of this kind raises (a speed part raises none).
float CollectedValue(CarPieceType kind) {
  const CarComponents& c = LevelCarSpecData::Instance().CarComponents();
  switch (kind) {
    case CarPieceType::ENGINE:
      return c.enginePower;
    case CarPieceType::TRANSMISSION:
      return c.gearTransmissionFactor;
    case CarPieceType::TURBO:
      return c.turbo;
    case CarPieceType::INTAKE:
      return c.intake;
    case CarPieceType::WEIGHT:
      return c.weight;
    case CarPieceType::TYRE:
      return c.tireQuality;
    case CarPieceType::NITROUS:
      return c.nitrous.factor;
    case CarPieceType::SPEED:
      break;
  }
  return 0;
}

// What the runner meets: a handed-out pick-up or gate whose volume crosses its lane.
struct Meeting {
  gd::Bounds box;
  CollectibleBase* pickup = nullptr;
  Gate* gate = nullptr;
  std::string What() const {
    std::string kind = gate                                                      ? "gate"
                       : pickup->CollectibleType() == CollectibleType::KEY       ? "key"
                       : pickup->CollectibleType() == CollectibleType::NUTRITIVE ? "money"
                                                                                 : "reductive";
    return kind + " at z " + std::to_string(box.center().z);
  }
};

// The state the rules predict, moved along meeting by meeting.
struct Tally {
  int balance = 0, levelBalance = 0, money = 0, keys = 0, power = 0, refusals = 0;
  float values[8] = {};

  void Meet(const Meeting& m) {
    if (m.gate) {
      Gate& g = *m.gate;
      if (g.gatePrice > static_cast<float>(balance)) {
        ++refusals;
        return;
      }
      Pay(static_cast<int>(g.gatePrice));
      power += static_cast<int>(g.pieceEffectPercentageValue);
      if (g.CurrentCarPieceType() != CarPieceType::SPEED)
        values[static_cast<int>(g.CurrentCarPieceType())] += g.pieceEffectPercentageValue;
      return;
    }
    switch (m.pickup->CollectibleType()) {
      case CollectibleType::NUTRITIVE:
        balance += m.pickup->Value();
        levelBalance += m.pickup->Value();
        money += m.pickup->Value();
        break;
      case CollectibleType::REDUCTIVE:
        Pay(m.pickup->Value());
        break;
      case CollectibleType::KEY:
        ++keys;
        break;
    }
  }
  void Pay(int amount) {
    if (amount < 1 || balance < amount) return;
    balance -= amount;
    money -= amount;
    if (levelBalance >= amount) levelBalance -= amount;
  }
};

class PickupsRun : public ::testing::Test {
 protected:
  // Boots with this much saved money (tutorial done), presses start and waits until the runner runs.
  void Start(int money) {
    test::TestWorldOptions options;
    options.playerData = R"({"money":)" + std::to_string(money) + R"(,"tutorialCompleted":true})";
    world = std::make_unique<TestWorld>(options);
    ASSERT_TRUE(world->loaded);
    world->Step();
    world->Events().SubscribeEvent(CharacterEventType::ON_START, [this] { ++starts; });
    world->Events().SubscribeEvent(CharacterEventType::ON_RESTART, [this] { ++restarts; });
    ASSERT_TRUE(world->ClickButton("StartButton"));
    RunInLane(
        0, [this] { return starts == 1; }, 2);
    ASSERT_EQ(starts, 1);
    world->RunFor(0.6);  // the input switches on 0.5 s after ON_START
    ASSERT_LT(RunnerBox().max.z, 2) << "the runner has not reached the first pick-up yet";
    pool = world->Get<LevelPoolManager>();
    ASSERT_NE(pool, nullptr);

    expected.balance = LevelData::Instance().Balance();
    expected.levelBalance = LevelData::Instance().LevelBalance();
    expected.money = PlayerData::Instance().money;
    expected.keys = PlayerData::Instance().keyCount;
    expected.power = LevelData::Instance().CollectedPower();
    for (int k = 0; k < 8; ++k) expected.values[k] = CollectedValue(static_cast<CarPieceType>(k));
    ASSERT_EQ(expected.balance, money);
  }

  gd::BoxCollider* RunnerCollider() const { return world->Character()->GetComponent<gd::BoxCollider>(); }
  gd::Bounds RunnerBox() const { return RunnerCollider()->bounds(); }

  // Steps frames with the runner kept at x until `done` or the timeout; true when done.
  bool RunInLane(float x, const std::function<bool()>& done, double timeout) {
    for (double t = 0; t < timeout; t += TestWorld::kFrame) {
      if (done()) return true;
      gd::Transform* runner = world->Character()->transform();
      gd::Vector3 p = runner->position();
      runner->SetPosition({x, p.y, p.z});
      world->Step();
    }
    return done();
  }

  // Every handed-out pick-up and gate whose volume crosses the lane at x ahead of the runner, along the track.
  std::vector<Meeting> Lane(float x) const {
    gd::Bounds runner = RunnerBox();
    float half = (runner.max.x - runner.min.x) / 2;
    std::vector<Meeting> out;
    auto crosses = [&](const gd::Bounds& b) {
      return b.min.x < x + half && b.max.x > x - half && b.min.z > runner.max.z;
    };
    for (CollectibleBase* c : pool->collectibleBases())
      if (c->Active())
        if (auto* box = c->GetComponent<gd::BoxCollider>(); box && crosses(box->bounds()))
          out.push_back({box->bounds(), c, nullptr});
    for (Gate* g : pool->gates())
      if (g->Active())
        if (auto* box = g->GetComponent<gd::BoxCollider>(); box && crosses(box->bounds()))
          out.push_back({box->bounds(), nullptr, g});
    std::stable_sort(out.begin(), out.end(),
                     [](const Meeting& a, const Meeting& b) { return a.box.min.z < b.box.min.z; });
    return out;
  }

  // Runs the lane until the runner has entered the meeting's volume (the trigger pass of that step has run).
  void Reach(float x, const Meeting& m) {
    ASSERT_TRUE(RunInLane(
        x, [&] { return RunnerBox().max.z > m.box.min.z + 0.01f; }, 10))
        << "never reached " << m.What();
  }

  void ExpectTally() const {
    EXPECT_EQ(LevelData::Instance().Balance(), expected.balance);
    EXPECT_EQ(LevelData::Instance().LevelBalance(), expected.levelBalance);
    EXPECT_EQ(PlayerData::Instance().money, expected.money);
    EXPECT_EQ(PlayerData::Instance().keyCount, expected.keys);
    EXPECT_EQ(LevelData::Instance().CollectedPower(), expected.power);
    EXPECT_EQ(LevelData::Instance().NotEnoughMoneyTimes, expected.refusals);
    for (int k = 0; k < 8; ++k)
      EXPECT_FLOAT_EQ(CollectedValue(static_cast<CarPieceType>(k)), expected.values[k]) << "part kind " << k;
  }

  std::unique_ptr<TestWorld> world;
  LevelPoolManager* pool = nullptr;
  Tally expected;
  int starts = 0;
  int restarts = 0;
};

TEST_F(PickupsRun, TheCentreLaneChangesTheBalancesAtEachPickUpAndGate) {
  Start(300);
  std::vector<Meeting> lane = Lane(0);
  int money = 0, reductive = 0, keys = 0, gates = 0;
  for (const Meeting& m : lane) {
    gates += m.gate != nullptr;
    if (m.pickup) {
      money += m.pickup->CollectibleType() == CollectibleType::NUTRITIVE;
      reductive += m.pickup->CollectibleType() == CollectibleType::REDUCTIVE;
      keys += m.pickup->CollectibleType() == CollectibleType::KEY;
    }
  }
  ASSERT_TRUE(money > 0 && reductive > 0 && keys > 0 && gates > 0)
      << "the first level's centre lane holds money, a reductive pick-up, a key and a gate";

  for (std::size_t i = 0; i < lane.size(); ++i) {
    const Meeting& m = lane[i];
    SCOPED_TRACE(m.What());
    int refusalsBefore = expected.refusals;
    expected.Meet(m);
    ASSERT_EQ(expected.refusals, refusalsBefore) << "this run affords every gate of its lane";
    // Pick-ups side by side along the track (a key over a reductive pick-up) are met in one step.
    if (i + 1 < lane.size() && lane[i + 1].box.min.z < m.box.min.z + 0.5f) continue;
    Reach(0, m);
    ExpectTally();
    if (m.gate) {
      EXPECT_FALSE(m.gate->GetComponent<gd::BoxCollider>()->isTrigger()) << "sold";
      EXPECT_EQ(m.gate->priceText->text, Gate::PriceLabel(m.gate->gatePrice));
    } else {
      EXPECT_FALSE(m.pickup->GetComponent<gd::BoxCollider>()->isTrigger()) << "collected";
    }
  }
  EXPECT_GT(expected.power, 0);
  world->RunFor(1);
  for (const Meeting& m : lane) {
    if (!m.pickup) continue;
    EXPECT_FALSE(m.pickup->Active()) << m.What() << " went back to the pool";
  }
  EXPECT_EQ(restarts, 0);
  EXPECT_EQ(TestWorld::Errors(), Strings{});
}

TEST_F(PickupsRun, AnUnaffordableGateRefusesAndTheFourthRefusalRestartsTheLevel) {
  Start(0);
  std::vector<Meeting> lane = Lane(0);
  auto gateAt = std::find_if(lane.begin(), lane.end(), [](const Meeting& m) { return m.gate != nullptr; });
  ASSERT_NE(gateAt, lane.end());
  const Meeting gate = *gateAt;
  for (auto m = lane.begin(); m != gateAt; ++m) {
    SCOPED_TRACE(m->What());
    expected.Meet(*m);
    Reach(0, *m);
    ExpectTally();
  }
  // The shipped first gate is payable when it is reached; this one is priced just out of reach.
  gate.gate->gatePrice = static_cast<float>(expected.balance + 25);
  gate.gate->SetPriceTag();
  ASSERT_GT(gate.gate->gatePrice, static_cast<float>(expected.balance)) << "the first gate is out of reach";
  EXPECT_TRUE(gate.gate->redTag->activeSelf());
  const Tally before = expected;

  // Each refusal: the balance is logged and the runner pushed back; the test then puts the runner just before the
  // gate (whatever the push-back did) and runs into it again.
  for (int refusal = 1; refusal <= 3; ++refusal) {
    SCOPED_TRACE("refusal " + std::to_string(refusal));
    ASSERT_TRUE(RunInLane(
        0, [&] { return LevelData::Instance().NotEnoughMoneyTimes == refusal; }, 10));
    EXPECT_EQ(LevelData::Instance().Balance(), before.balance);
    EXPECT_EQ(PlayerData::Instance().money, before.money);
    EXPECT_EQ(LevelData::Instance().CollectedPower(), before.power);
    EXPECT_TRUE(gate.gate->GetComponent<gd::BoxCollider>()->isTrigger()) << "still armed";
    EXPECT_EQ(restarts, 0);
    gd::Transform* runner = world->Character()->transform();
    runner->SetPosition({0, runner->position().y, gate.box.min.z - 1.5f});
  }
  std::string logged = "Current Balance: " + std::to_string(before.balance);
  EXPECT_GE(TestWorld::LineIndex(logged), 0);

  ASSERT_TRUE(RunInLane(
      0, [&] { return restarts == 1; }, 10))
      << "the fourth refusal restarts the level";
  EXPECT_EQ(LevelData::Instance().NotEnoughMoneyTimes, 0);
  EXPECT_EQ(LevelData::Instance().Balance(), before.money) << "the level starts again from the saved money";
  EXPECT_EQ(LevelData::Instance().LevelBalance(), 0);
  EXPECT_EQ(LevelData::Instance().CollectedPower(), 0);
  int logs = 0;
  for (const std::string& line : TestWorld::Lines(gd::LogLevel::Message)) logs += line == logged;
  EXPECT_EQ(logs, 4);

  world->RunFor(1);  // well past the collected pick-ups' deferred returns
  int handedOut = 0;
  for (CollectibleBase* c : pool->collectibleBases()) {
    if (!c->Active()) continue;
    ++handedOut;
    EXPECT_TRUE(c->gameObject()->activeSelf());
    EXPECT_TRUE(c->GetComponent<gd::BoxCollider>()->isTrigger()) << "armed for the new attempt";
  }
  EXPECT_GT(handedOut, 0);
  EXPECT_EQ(TestWorld::Errors(), Strings{});
}

TEST_F(PickupsRun, ARestartRightAfterACollectionKeepsThePickUpsOfTheNewAttempt) {
  Start(0);
  std::vector<Meeting> lane = Lane(0);
  ASSERT_FALSE(lane.empty());
  ASSERT_NE(lane.front().pickup, nullptr);
  auto handedOut = [this] {
    int n = 0;
    for (CollectibleBase* c : pool->collectibleBases()) n += c->Active();
    return n;
  };
  const int before = handedOut();
  Reach(0, lane.front());
  ASSERT_FALSE(lane.front().pickup->GetComponent<gd::BoxCollider>()->isTrigger());
  world->Raise(CharacterEventType::ON_RESTART);  // within the 0.75 s of the collection
  ASSERT_EQ(restarts, 1);

  world->RunFor(1.5);
  EXPECT_EQ(handedOut(), before);
  for (CollectibleBase* c : pool->collectibleBases()) {
    if (!c->Active()) continue;
    EXPECT_TRUE(c->gameObject()->activeSelf());
    EXPECT_TRUE(c->GetComponent<gd::BoxCollider>()->isTrigger());
    for (gd::Transform* child : c->transform()->children()) {
      if (!child->gameObject()->name().starts_with("Collectible")) continue;
      EXPECT_TRUE(child->gameObject()->activeSelf()) << "the visible part is shown";
    }
  }
  EXPECT_EQ(TestWorld::Errors(), Strings{});
}

}  // namespace
}  // namespace game
