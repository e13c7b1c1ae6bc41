/*
 * Checks the shared record that sums up the car parts collected during a level.
 * LevelCarSpecData::Instance() holds one CarComponents value: SetValueFromTemplate overwrites it
 * with a level's authored values, and SetValueByCarPieceType then adds to the field that belongs
 * to the part. The singleton keeps its sums between calls, so a fresh start goes through Init, a
 * template or ResetStatics. The last test reads a CarComponents from JSON and checks the errors
 * this leaves.
 */
#include <nlohmann/json.hpp>

#include "StateFixture.h"
#include "game/state/LevelCarBonuses.h"
#include "platform/scene/FieldReader.h"

namespace game::test {
namespace {

class LevelCarSpecDataTest : public StateTest {
 protected:
  // An authored level's empty values, as the level records hold them.
  static CarComponents EmptyValues() {
    CarComponents c;
    // The gear tables are filled although no part is counted yet, so a template copy can be told
    // from a zeroed record.
    c.gearTransmissionTimes = {2.0f, 0.75f, 1.0f};
    c.speedRatioByGear = {5, 10, 15};
    return c;
  }
};

TEST_F(LevelCarSpecDataTest, StartsZeroed) { EXPECT_EQ(LevelCarSpecData::Instance().CarComponents(), CarComponents{}); }

TEST_F(LevelCarSpecDataTest, EachPartTypeRaisesItsOwnValue) {
  struct Case {
    CarPieceType type;
    CarComponents expected;
  };
  // Builds a zeroed record with one change. Comparing whole records then also proves that a part
  // moves no other field.
  auto with = [](auto set) {
    CarComponents c = CarComponents{};
    set(c);
    return c;
  };
  const Case cases[] = {
      {CarPieceType::ENGINE, with([](CarComponents& c) { c.enginePower = 8; })},
      {CarPieceType::TRANSMISSION, with([](CarComponents& c) { c.gearTransmissionFactor = 8; })},
      {CarPieceType::SPEED, CarComponents{}},
      {CarPieceType::TURBO, with([](CarComponents& c) { c.turbo = 8; })},
      {CarPieceType::INTAKE, with([](CarComponents& c) { c.intake = 8; })},
      {CarPieceType::WEIGHT, with([](CarComponents& c) { c.weight = 8; })},
      {CarPieceType::TYRE, with([](CarComponents& c) { c.tireQuality = 8; })},
      {CarPieceType::NITROUS, with([](CarComponents& c) {
         // A nitrous part adds its value to the factor and a fixed 0.1 s to the duration, whatever
         // the value: 8 gives {8, 0.1}, and 20 further down gives {20, 0.1}.
         c.nitrous = Nitrous{8, 0.1f};
       })},
      {static_cast<CarPieceType>(99), CarComponents{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    LevelCarSpecData& collected = LevelCarSpecData::Instance();
    // Clears the sums of the previous case, which would otherwise still be in the record.
    collected.Init();
    // The speed message must not linger, or the cases after SPEED would find it.
    gd::Log::Clear();
    collected.SetValueByCarPieceType(c.type, 8);
    EXPECT_EQ(collected.CarComponents(), c.expected);
    // Holds both ways: SPEED must log the message, and the others, the unknown type 99 included,
    // must not.
    EXPECT_EQ(Logged(gd::LogLevel::Message, "Speed type collected!"), c.type == CarPieceType::SPEED);
  }
}

TEST_F(LevelCarSpecDataTest, PartsOfOneKindAddUpWithoutClamping) {
  LevelCarSpecData& collected = LevelCarSpecData::Instance();
  collected.SetValueFromTemplate(EmptyValues());
  collected.SetValueByCarPieceType(CarPieceType::ENGINE, 10);
  collected.SetValueByCarPieceType(CarPieceType::ENGINE, 15);
  // 10 + 15: a second part adds to the first instead of replacing it.
  EXPECT_EQ(collected.CarComponents().enginePower, 25);
  collected.SetValueByCarPieceType(CarPieceType::NITROUS, 20);
  collected.SetValueByCarPieceType(CarPieceType::NITROUS, 20);
  EXPECT_FLOAT_EQ(collected.CarComponents().nitrous.factor, 40);
  EXPECT_FLOAT_EQ(collected.CarComponents().nitrous.durationInSeconds, 0.2f);
  collected.SetWeight(-300);
  EXPECT_EQ(collected.CarComponents().weight, -300);
}

TEST_F(LevelCarSpecDataTest, AResetTakesTheWholeTemplateAndKeepsNothingOfTheLastRun) {
  CarComponents authored = EmptyValues();
  authored.enginePower = 5;
  authored.gearTransmissionFactor = 3;
  authored.nitrous = Nitrous{1, 0.5f};
  LevelCarSpecData& collected = LevelCarSpecData::Instance();
  collected.SetValueByCarPieceType(CarPieceType::TRANSMISSION, 40);
  // Turbo is 0 in the template and 40 here, so the reset has to copy zero fields too and not just
  // the filled ones.
  collected.SetValueByCarPieceType(CarPieceType::TURBO, 40);

  collected.SetValueFromTemplate(authored);
  EXPECT_EQ(collected.CarComponents(), authored);
}

// Parts bought in one attempt must not reach the authored record, nor the next attempt or level.
TEST_F(LevelCarSpecDataTest, BoughtPartsNeverLeakIntoTheTemplateOrLaterAttempts) {
  const CarComponents level1 = EmptyValues();
  CarComponents level2 = EmptyValues();
  level2.speedRatioByGear = {4, 8};
  const CarComponents level1Before = level1;
  LevelCarSpecData& collected = LevelCarSpecData::Instance();

  // First attempt at level 1.
  collected.SetValueFromTemplate(level1);
  collected.SetValueByCarPieceType(CarPieceType::NITROUS, 20);
  collected.SetValueByCarPieceType(CarPieceType::TRANSMISSION, 5);
  EXPECT_EQ(collected.CarComponents().nitrous, (Nitrous{20, 0.1f}));
  EXPECT_EQ(level1, level1Before);  // the authored record is untouched

  // A restart of level 1 starts from the authored values again.
  collected.SetValueFromTemplate(level1);
  EXPECT_EQ(collected.CarComponents().nitrous, (Nitrous{0, 0}));
  EXPECT_EQ(collected.CarComponents().gearTransmissionFactor, 0);

  // The next level: its own template, no transmission carried over.
  collected.SetValueByCarPieceType(CarPieceType::TRANSMISSION, 5);
  collected.SetValueFromTemplate(level2);
  collected.SetValueByCarPieceType(CarPieceType::TRANSMISSION, 5);
  // 5 and not 10: the 5 collected before the template was set is gone.
  EXPECT_EQ(collected.CarComponents().gearTransmissionFactor, 5);
  EXPECT_EQ(collected.CarComponents().speedRatioByGear, (std::vector<float>{4, 8}));
  EXPECT_EQ(level1, level1Before);
}

TEST_F(LevelCarSpecDataTest, ResetStaticsGivesAFreshRecord) {
  LevelCarSpecData::Instance().SetEnginePower(9);
  ResetStatics();
  EXPECT_EQ(LevelCarSpecData::Instance().CarComponents(), CarComponents{});
}

// [SECTION] reading records

TEST_F(LevelCarSpecDataTest, RecordsReadFromContentWithErrorsNamingTheField) {
  nlohmann::json doc = nlohmann::json::parse(R"({
    "enginePower": 50, "gearTransmissionTimes": [2.0, 0.75], "speedRatioByGear": [5, 10],
    "turbo": 1.2, "intake": 1.5, "weight": 10, "tireQuality": 20, "nitrous": {"factor": 3, "durationInSeconds": 2}
  })");
  gd::ContentErrors errors;
  // The file name and base path given here open each error text, as in "Data/Car.json:
  // $.carSpecs.nitrous: ".
  gd::FieldReader fields(doc, "Data/Car.json", "$.carSpecs", errors);
  CarComponents c;
  ReadCarComponents(fields, c);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(c.enginePower, 50);
  EXPECT_EQ(c.gearTransmissionTimes, (std::vector<float>{2.0f, 0.75f}));
  EXPECT_EQ(c.speedRatioByGear, (std::vector<float>{5, 10}));
  // speedByGear is not in the document, and its absence is no error.
  EXPECT_TRUE(c.speedByGear.empty());
  EXPECT_FLOAT_EQ(c.turbo, 1.2f);
  EXPECT_EQ(c.nitrous, (Nitrous{3, 2}));

  nlohmann::json bad =
      nlohmann::json::parse(R"({"enginePower": "big", "speedRatioByGear": [5, "x"], "nitrous": 4, "turbo": 2})");
  // Reuses the error list, still empty after the good document, so the messages below come from
  // this one.
  gd::FieldReader badFields(bad, "Data/Car.json", "$.carSpecs", errors);
  CarComponents kept;
  kept.enginePower = 7;
  ReadCarComponents(badFields, kept);
  // A field that fails to read keeps what it held before the call, here 7, while a good field such
  // as turbo is still read.
  EXPECT_EQ(kept.enginePower, 7);
  EXPECT_EQ(kept.turbo, 2);
  // The messages follow the order the fields are read in; the assert stops the test before an
  // index runs past the end.
  ASSERT_EQ(errors.messages.size(), 3u);
  EXPECT_EQ(errors.messages[0].rfind("Data/Car.json: $.carSpecs.enginePower: ", 0), 0u) << errors.messages[0];
  EXPECT_EQ(errors.messages[1].rfind("Data/Car.json: $.carSpecs.speedRatioByGear[1]: ", 0), 0u) << errors.messages[1];
  EXPECT_EQ(errors.messages[2].rfind("Data/Car.json: $.carSpecs.nitrous: ", 0), 0u) << errors.messages[2];
}

}  // namespace
}  // namespace game::test
