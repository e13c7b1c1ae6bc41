/*
 * Runs the player into part gates and checks the sale or refusal, what the gate displays, its
 * purchase animation and its reuse. Place builds a gate and initialises it, RunInto makes one
 * separate contact, and the results are read from LevelData, PlayerData and the collected car
 * values. Those singletons are shared by the gates of a test, so one purchase can change the
 * colour of another gate, and StartLevelWith sets the money before a gate is tried. The reuse test
 * interrupts a running animation and expects the next set-up to be free of it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/base/CharacterEventManager.h"
#include "game/runner/Gate.h"
#include "game/runner/GateObject.h"
#include "game/runner/PickupFixture.h"
#include "game/state/GameConfig.h"
#include "game/state/LevelCarBonuses.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/WorldText.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;

class GateTest : public test::PickupTest {
 protected:
  // A gate from the shipped template, handed out and initialised as the generator does.
  Gate* Place(float price, float value, CarPieceType kind = CarPieceType::ENGINE,
              PieceQuality look = PieceQuality::HIGH, PieceBrand brand = PieceBrand::BMW, float z = 10,
              bool description = false) {
    gd::GameObject* object = Make("Gates/PartGate", {0, -0.5f, z});
    Gate* gate = object ? object->GetComponent<Gate>() : nullptr;
    if (!gate) return nullptr;
    gate->Deactivate();
    gate->Activate();
    // Has to be set before Init, the last call before a test reads the description label.
    gate->showDescription = description;
    // Init takes its arguments in another order than Place: kind, brand, look, then price and
    // value.
    gate->Init(kind, brand, look, price, value);
    return gate;
  }
  void RunInto(Gate* gate) {
    // Leaving first makes each call a new contact, so running into the same gate twice counts as
    // two attempts. The gate stands at y -0.5, and the added 0.5 brings the runner to y 0.
    Leave();
    Touch(gate->transform()->position() + gd::Vector3{0, 0.5f, 0});
  }
  // Checks the four objects together, so a gate with both colours on, or with tag and frame
  // disagreeing, is neither Blue nor Red. Use Red for the opposite, not a negated Blue.
  static bool Blue(Gate* gate) {
    return gate->blueTag->activeSelf() && gate->blueGate->activeSelf() && !gate->redTag->activeSelf() &&
           !gate->redGate->activeSelf();
  }
  static bool Red(Gate* gate) {
    return !gate->blueTag->activeSelf() && !gate->blueGate->activeSelf() && gate->redTag->activeSelf() &&
           gate->redGate->activeSelf();
  }
  // A sale clears the trigger flag and a refusal keeps it, so the flag tells whether the gate can
  // still sell.
  static bool Armed(Gate* gate) { return gate->GetComponent<gd::BoxCollider>()->isTrigger(); }
  // The part models shown, by kind and look.
  static std::vector<std::string> ShownModels(Gate* gate) {
    // activeInHierarchy takes the parents into account, so a model that is on inside a hidden
    // holder is not listed. Entries read holder then model, such as HighQualityParts/Engine.
    std::vector<std::string> out;
    for (auto* look : {&gate->highQualityGateObjects, &gate->lowQualityGateObjects})
      for (GateObject* model : *look)
        if (model->gameObject()->activeInHierarchy())
          out.push_back(model->transform()->parent()->gameObject()->name() + "/" + model->gameObject()->name());
    return out;
  }
};

// [SECTION] buying or refusing

struct PriceCase {
  const char* name;
  float price;
  float value;
  int balance;
  bool sells;
  int balanceAfter;
  // Power is a whole number while the engine value keeps its fraction: a part of 12.9 adds 12 here
  // and 12.9 to the engine.
  int powerAfter;
  float engineAfter;  // the collected engine value
};

class GatePrices : public GateTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(GatePrices, SellsWhenTheBalanceCoversThePriceElseRefuses) {
  const PriceCase& c = GetParam();
  StartLevelWith(c.balance);
  Gate* gate = Place(c.price, c.value);
  ASSERT_NE(gate, nullptr);
  RunInto(gate);

  EXPECT_EQ(LevelData::Instance().Balance(), c.balanceAfter);
  EXPECT_EQ(PlayerData::Instance().money, c.balanceAfter);
  EXPECT_EQ(LevelData::Instance().CollectedPower(), c.powerAfter);
  EXPECT_FLOAT_EQ(LevelCarSpecData::Instance().CarComponents().enginePower, c.engineAfter);
  if (c.sells) {
    EXPECT_FALSE(Armed(gate)) << "sells once";
    EXPECT_EQ(Sounds(), Strings{"car-part-collect"});
    EXPECT_EQ(LevelData::Instance().NotEnoughMoneyTimes, 0);
    // The second contact with a sold gate must neither charge nor sell; a refusal, by contrast,
    // can be repeated and is counted again.
    RunInto(gate);
    EXPECT_EQ(LevelData::Instance().Balance(), c.balanceAfter) << "a sold gate does not sell again";
  } else {
    EXPECT_TRUE(Armed(gate)) << "a refusal leaves the gate armed";
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(LevelData::Instance().NotEnoughMoneyTimes, 1) << "the push-back was asked for";
    EXPECT_TRUE(gd::Log::Contains("Current Balance: " + std::to_string(c.balance)));
    RunInto(gate);
    EXPECT_EQ(LevelData::Instance().NotEnoughMoneyTimes, 2) << "running into it again is another refusal";
  }
}

// The price is compared with its fraction but charged without it: 99.5 is refused at a balance of
// 99, while 99.9 paid from 150 takes 99 and leaves 51. A price equal to the balance sells, and a
// negative value lowers power and engine value.
INSTANTIATE_TEST_SUITE_P(Cases, GatePrices,
                         ::testing::Values(PriceCase{"ExactlyTheBalance", 99, 25, 99, true, 0, 25, 25},
                                           PriceCase{"HalfAboveTheBalance", 99.5f, 25, 99, false, 99, 0, 0},
                                           PriceCase{"FractionsTruncated", 99.9f, 12.9f, 150, true, 51, 12, 12.9f},
                                           PriceCase{"NegativeValue", 40, -10, 100, true, 60, -10, -10},
                                           PriceCase{"FreeGateTakesNoMoney", 0, 5, 100, true, 100, 5, 5},
                                           PriceCase{"NothingToPayWith", 25, 5, 0, false, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<PriceCase>& info) { return std::string(info.param.name); });

TEST_F(GateTest, EveryKindGoesToItsCollectedValue) {
  StartLevelWith(10000);
  // Raised before each use, so the first gate stands at z 20 and the rest follow 10 apart, which
  // keeps a contact to one gate.
  float z = 10;
  for (CarPieceType kind : {CarPieceType::ENGINE, CarPieceType::TRANSMISSION, CarPieceType::SPEED, CarPieceType::TURBO,
                            CarPieceType::INTAKE, CarPieceType::WEIGHT, CarPieceType::TYRE, CarPieceType::NITROUS})
    RunInto(Place(10, 3, kind, PieceQuality::HIGH, PieceBrand::BMW, z += 10));
  const CarComponents& collected = LevelCarSpecData::Instance().CarComponents();
  EXPECT_FLOAT_EQ(collected.enginePower, 3);
  EXPECT_FLOAT_EQ(collected.gearTransmissionFactor, 3);
  EXPECT_FLOAT_EQ(collected.turbo, 3);
  EXPECT_FLOAT_EQ(collected.intake, 3);
  EXPECT_FLOAT_EQ(collected.weight, 3);
  EXPECT_FLOAT_EQ(collected.tireQuality, 3);
  // Eight parts of 3 give 24, and the eight prices of 10 make up the 80 taken from the balance.
  EXPECT_EQ(LevelData::Instance().CollectedPower(), 24) << "a speed part adds power but no car value";
  EXPECT_EQ(LevelData::Instance().Balance(), 10000 - 80);
}

TEST_F(GateTest, TheFourthRefusalOfALevelRestartsItInsteadOfPushingBack) {
  StartLevelWith(10);
  Gate* gate = Place(50, 5);
  int restarts = 0;
  runner->GetEventManager()->SubscribeEvent(CharacterEventType::ON_RESTART, [&] { ++restarts; });
  // Three refusals are counted without a restart. The fourth raises the event and leaves the
  // counter at 0 instead of 4, so the fifth contact counts as 1.
  for (int refusal = 1; refusal <= 3; ++refusal) {
    RunInto(gate);
    EXPECT_EQ(LevelData::Instance().NotEnoughMoneyTimes, refusal);
  }
  EXPECT_EQ(restarts, 0);
  RunInto(gate);
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(LevelData::Instance().NotEnoughMoneyTimes, 0) << "the restart reset the level state";
  RunInto(gate);
  EXPECT_EQ(LevelData::Instance().NotEnoughMoneyTimes, 1) << "counting starts again";
}

// The tag says what is lacking for a moment, then the price again; a second refusal meanwhile starts its own
// moment, which the first one's end does not cut short.
TEST_F(GateTest, ARefusalFlashesThePriceItNeedsOnTheTag) {
  StartLevelWith(10);
  Gate* gate = Place(250, 5);
  RunInto(gate);
  EXPECT_EQ(gate->priceText->text, "NEED $250");
  // With F for the flash time, the first refusal ends at F and the second, made at 0.5 F, ends at
  // 1.5 F. The next check falls at F + 0.1, where only the second can still hold the text, and the
  // last one at 1.5 F + 0.1, where the price is back.
  RunFor(Gate::kNeedFlashSeconds * 0.5);
  RunInto(gate);
  RunFor(Gate::kNeedFlashSeconds * 0.5 + 0.1);
  EXPECT_EQ(gate->priceText->text, "NEED $250") << "the second refusal's moment is not over";
  RunFor(Gate::kNeedFlashSeconds * 0.5);
  EXPECT_EQ(gate->priceText->text, "$250");
  RunInto(gate);
  // Init comes while the flash of the refusal just before is still pending. Waiting past its end
  // shows that it does not put the old price back over $120.
  gate->Init(CarPieceType::TURBO, PieceBrand::BMW, PieceQuality::HIGH, 120, 5);  // handed out again
  RunFor(Gate::kNeedFlashSeconds + 0.1);
  EXPECT_EQ(gate->priceText->text, "$120") << "an old flash never writes over a new set-up";
}

TEST_F(GateTest, OnlyThePlayersCharacterBuys) {
  StartLevelWith(100);
  Gate* gate = Place(10, 5);
  gd::GameObject* stranger = engine.scene().CreateObject("Stranger");
  stranger->AddComponent<gd::BoxCollider>();
  // The stranger overlaps the gate with a plain collider and is not the player's character, so
  // neither the money nor the trigger flag may change.
  stranger->transform().SetPosition(gate->transform()->position() + gd::Vector3{0, 1.5f, 0});
  Step(2);
  EXPECT_EQ(LevelData::Instance().Balance(), 100);
  EXPECT_TRUE(Armed(gate));
}

// [SECTION] what the gate shows

struct LabelCase {
  float price;
  float value;
  bool description;
  PieceBrand brand;
  const char* priceText;
  const char* valueText;
  const char* descriptionText;
  const char* brandText;
  const char* logo;
};

TEST_F(GateTest, ShowsPriceValueDescriptionBrandAndLogo) {
  StartLevelWith(0);
  float z = 0;
  // The cases cover number formatting: fractions are kept, as in $99.5 and +0.25%, large prices
  // have no separators or exponent, and zero gets a plus sign. The description stays empty unless
  // it was asked for.
  for (const LabelCase& c :
       {LabelCase{150, 25, false, PieceBrand::BMW, "$150", "+25%", "", "BVR", "Logos/BMW"},
        LabelCase{99.5f, -10, true, PieceBrand::LAND_ROVER, "$99.5", "-10%", "PERFORMANCE", "LANDSTRIDER",
                  "Logos/LAND_ROVER"},
        LabelCase{0, 0, false, PieceBrand::ALFA_ROMEO, "$0", "+0%", "", "ALTA RUOTA", "Logos/ALFA_ROMEO"},
        LabelCase{1250, 12.9f, true, PieceBrand::ROLLS_ROYCE, "$1250", "+12.9%", "PERFORMANCE", "ROYAL ROLLINS",
                  "Logos/ROLLS_ROYCE"},
        LabelCase{2000000, 0.25f, false, PieceBrand::VESPA, "$2000000", "+0.25%", "", "VESPERA", "Logos/VESPA"}}) {
    SCOPED_TRACE(c.priceText);
    Gate* gate = Place(c.price, c.value, CarPieceType::TURBO, PieceQuality::HIGH, c.brand, z += 10, c.description);
    EXPECT_EQ(gate->priceText->text, c.priceText);
    EXPECT_EQ(gate->valueText->text, c.valueText);
    EXPECT_EQ(gate->descriptionText->text, c.descriptionText);
    EXPECT_EQ(gate->brandText->text, c.brandText);
    EXPECT_EQ(gate->brandLogo->sprite, c.logo);
  }
  // Matching texts are not enough: an error logged while the gates were set up fails the test too.
  EXPECT_EQ(Lines(gd::LogLevel::Error), Strings{});
  // Every brand has an invented maker of its own; a configuration without one shows the brand's name.
  for (const BrandImages& entry : GameConfig::Instance().BrandImagesList) {
    EXPECT_FALSE(entry.Name.empty()) << Gate::ParseBrand(entry.Brand);
    EXPECT_NE(entry.Name, Gate::ParseBrand(entry.Brand));
  }
  // ParseBrand turns the underscore of the enumerator into a space.
  EXPECT_EQ(Gate::ParseBrand(PieceBrand::LAND_ROVER), "LAND ROVER");
}

// Maps each kind to the name of its model object. The high and low quality holders use the same
// model names, so one table serves both looks.
const std::pair<CarPieceType, const char*> kModels[] = {
    {CarPieceType::ENGINE, "Engine"}, {CarPieceType::TRANSMISSION, "Transmission"},
    {CarPieceType::SPEED, "Speed"},   {CarPieceType::TURBO, "Turbo"},
    {CarPieceType::INTAKE, "Intake"}, {CarPieceType::WEIGHT, "Weight"},
    {CarPieceType::TYRE, "Tyre"},     {CarPieceType::NITROUS, "Nitrous"}};

TEST_F(GateTest, ShowsExactlyTheModelOfItsKindInItsLook) {
  Gate* gate = Place(10, 1);
  for (PieceQuality look : {PieceQuality::HIGH, PieceQuality::LOW})
    for (auto [kind, model] : kModels) {
      // The same gate is set up 16 times, eight kinds in two looks, without being switched off in
      // between. Init therefore has to hide the previous model and holder itself, or ShownModels
      // would list more than one entry.
      gate->Init(kind, PieceBrand::AUDI, look, 10, 1);
      std::string holder = look == PieceQuality::HIGH ? "HighQualityParts/" : "LowQualityParts/";
      EXPECT_EQ(ShownModels(gate), Strings{holder + model});
      EXPECT_EQ(gate->carPieceHolder()->gameObject()->name() + "/", holder);
    }
}

TEST_F(GateTest, ColoursFollowEveryMoneyChangeWhileEnabled) {
  StartLevelWith(200);
  Gate* cheap = Place(100, 5, CarPieceType::ENGINE, PieceQuality::HIGH, PieceBrand::BMW, 10);
  Gate* dear = Place(150, 5, CarPieceType::TURBO, PieceQuality::HIGH, PieceBrand::BMW, 30);
  Gate* away = Place(150, 5, CarPieceType::TURBO, PieceQuality::HIGH, PieceBrand::BMW, 50);
  EXPECT_TRUE(Blue(cheap));
  EXPECT_TRUE(Blue(dear));
  // Switched off directly, without Deactivate, to show that following the money depends on the
  // object being enabled.
  away->gameObject()->SetActive(false);

  RunInto(cheap);  // 200 - 100 leaves 100: the dear gate turns red at once
  EXPECT_TRUE(Red(dear));
  EXPECT_TRUE(Blue(away)) << "a disabled gate does not follow";

  // 100 + 60 = 160 covers the price of 150, so the gate turns blue again.
  LevelData::Instance().AppendCurrentBalance(60);
  EXPECT_TRUE(Blue(dear));
  away->gameObject()->SetActive(true);
  // Colours are updated by a money change, so the gate just enabled needs one before its colour is
  // checked. 160 - 20 = 140 no longer covers 150.
  LevelData::Instance().SubtractCurrentBalance(20);  // 140
  EXPECT_TRUE(Red(away)) << "enabled again, it follows";
  EXPECT_TRUE(Red(dear));
  EXPECT_TRUE(Blue(cheap)) << "a sold gate still shows its colour: 100 is covered";
}

// [SECTION] the purchase animation and reuse

TEST_F(GateTest, ABoughtPartJumpsOffAndFliesAwayWhileTheGateSinks) {
  StartLevelWith(100);
  Gate* gate = Place(10, 5, CarPieceType::TYRE, PieceQuality::LOW);
  // The holder belongs to the look chosen in Init, here the low quality one, so it is fetched
  // after Place.
  gd::Transform* holder = gate->carPieceHolder();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->localPosition(), (gd::Vector3{0, -1.4f, 0}));
  gd::Transform& elements = gate->gateElementsHolder->transform();
  RunInto(gate);  // the sequence's first step runs in the frame of the purchase

  // The checks follow one timeline: at 0.48 s the part has landed, at 0.78 s the gate is fully
  // down at -7 with the part still in flight, and at 1.38 s the sequence is over.
  RunFor(0.48);
  gd::Vector3 landed = holder->localPosition();
  EXPECT_NEAR(landed.x, 0, 1e-3);
  EXPECT_NEAR(landed.y, 0, 0.05);
  // The landing distance is only bounded, not fixed, so a range is checked.
  EXPECT_TRUE(landed.z >= 0.95f && landed.z <= 4.05f) << landed.z;
  EXPECT_LT(elements.localPosition().y, -6) << "the gate is most of the way down";
  RunFor(0.3);
  EXPECT_NEAR(elements.localPosition().y, -7, 1e-4);
  EXPECT_TRUE(holder->gameObject()->activeSelf()) << "still flying";
  RunFor(0.6);  // past 1.3 s
  EXPECT_FALSE(holder->gameObject()->activeSelf());
  // At the end the holder is hidden and gets its resting position, scale and rotation back, so the
  // next part shown on this gate starts from the same pose.
  EXPECT_EQ(holder->localPosition(), (gd::Vector3{0, -1.4f, 0}));
  EXPECT_EQ(holder->localScale(), (gd::Vector3{1, 1, 1}));
  EXPECT_NEAR(gd::Quaternion::Angle(holder->localRotation(), gd::Quaternion::Identity()), 0, 1e-2);
}

// Handed out again by a switch off and on, or in place while still on (the next level reusing it as it stands).
TEST_F(GateTest, AGateReusedAfterAPurchaseStandsUprightShowsItsNewPartAndIsArmed) {
  // Each pass places a gate of its own and resets the money, so both ways of reuse start from the
  // same state.
  for (bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "reused in place" : "switched off and on");
    StartLevelWith(100);
    Gate* gate = Place(10, 5, CarPieceType::TYRE, PieceQuality::LOW);
    RunInto(gate);
    Leave();
    RunFor(0.3);  // mid-flight, half sunk: the next level takes it back now

    if (inPlace) {
      gate->Reuse();
    } else {
      gate->Deactivate();
      gate->Activate();
    }
    // Init follows the hand-out in both branches, and here it changes kind, look, price and value
    // together, so leftovers of the first part would show.
    gate->Init(CarPieceType::NITROUS, PieceBrand::AUDI, PieceQuality::HIGH, 20, 7);
    EXPECT_TRUE(gate->Active());
    EXPECT_EQ(gate->gateElementsHolder->transform().localPosition(), (gd::Vector3{0, 0, 0}));
    EXPECT_TRUE(Armed(gate));
    EXPECT_EQ(ShownModels(gate), Strings{"HighQualityParts/Nitrous"});
    // Two seconds outlast the whole 1.3 s sequence, so an animation left running would have sunk
    // the gate or hidden the holder by now.
    RunFor(2);  // nothing of the old animation comes back
    EXPECT_EQ(gate->gateElementsHolder->transform().localPosition(), (gd::Vector3{0, 0, 0}));
    EXPECT_TRUE(gate->carPieceHolder()->gameObject()->activeSelf());
    EXPECT_EQ(gate->carPieceHolder()->localPosition(), (gd::Vector3{0, -1.4f, 0}));
    PlayerData::Instance().money = 10;
    // Writing the money field directly tells no one, so the event is raised by hand. Against the
    // price of 20, 10 gives red and 100 gives blue.
    LevelData::Instance().OnMoneyChanged.Invoke();
    EXPECT_TRUE(Red(gate)) << "still follows the money";
    PlayerData::Instance().money = 100;
    LevelData::Instance().OnMoneyChanged.Invoke();
    EXPECT_TRUE(Blue(gate));

    RunInto(gate);
    // 100 - 10 - 20 = 70: the money written by hand above did not alter the level's own balance.
    // The power is 5 from the first part and 7 from the second, 12 in all.
    EXPECT_EQ(LevelData::Instance().Balance(), 70);
    EXPECT_EQ(LevelData::Instance().CollectedPower(), 12);
    gate->gameObject()->SetActive(false);  // out of the next pass's way
    Leave();
  }
}

}  // namespace
}  // namespace game
