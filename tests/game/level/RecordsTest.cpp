// Reading level records and car catalogues from content: every field, and every bad value reported with the file
// and the field.
#include <gtest/gtest.h>

#include <string>

#include "LevelTestSupport.h"
#include "game/level/AssetManager.h"
#include "game/level/CarSelection.h"
#include "game/level/LevelRecords.h"
#include "game/state/GameConfig.h"

namespace game::test {
namespace {

// Reads `text` as a level record named "L.json"; returns the problems found.
std::vector<std::string> ReadLevel(const std::string& text, LevelGenerationData& out) {
  // parse throws on malformed text, so a record passed here has to be valid JSON. Broken syntax is
  // tested through AssetManager instead, with a fixture file.
  nlohmann::json doc = nlohmann::json::parse(text);
  gd::ContentErrors errors;
  gd::FieldReader fields(doc, "L.json", "$", errors);
  // Problems are not returned or thrown by the reader; they collect in errors through fields. The
  // name and the root path given above are why each expected message begins with "L.json: $".
  ReadLevelGenerationData(fields, out);
  return errors.messages;
}

// Reading `record` reports a problem that starts with `expected`.
void ExpectProblem(const std::string& record, const std::string& expected) {
  LevelGenerationData level;
  std::vector<std::string> errors = ReadLevel(record, level);
  bool found = false;
  // This is a prefix match over the whole list, so the expected problem need not be the first or
  // the only one. A misspelt field, for example, is also reported as a missing one.
  for (const std::string& e : errors) found = found || e.find(expected) == 0;
  // The record is cut to 200 characters because the limit tests build very long ones.
  EXPECT_TRUE(found) << "expected \"" << expected << "\" for " << record.substr(0, 200)
                     << (errors.empty() ? "\n(no error)" : "\nfirst error: " + errors.front());
}

class RecordsTest : public LevelTest {};

TEST_F(RecordsTest, AFullRecordReadsEveryField) {
  AssetManager assets(resources);
  const LevelGenerationData* level = assets.GetLevelGenerationData(0);
  // The assertion ends the test here on null, before the pointer is dereferenced below.
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->lenght, 3);
  EXPECT_EQ(level->SectionCount(), 2);
  // Indexing keys[2] is valid only if all three entries were read, so the size is asserted rather
  // than expected.
  ASSERT_EQ(level->keys.size(), 3u);
  EXPECT_EQ(level->keys[2].lengthPercent, 100);
  const LevelSection& rect = level->levelSections[1];
  EXPECT_EQ(rect.patternType, CollectiblePatternType::RECTANGLE);
  EXPECT_EQ(rect.patternArgs, (std::vector<std::int32_t>{2, 2}));
  EXPECT_EQ(rect.reductiveRatio, 1);
  EXPECT_TRUE(rect.isStaticSpacing);
  EXPECT_EQ(rect.spacing, 4);
  const GateData& gate = level->levelSections[0].gateDatas[0];
  EXPECT_EQ(gate.positionInSection, GatePosition::MIDDLE_LEFT);
  EXPECT_EQ(gate.pieceQuality, PieceQuality::LOW);
  EXPECT_EQ(gate.brand, PieceBrand::BMW);
  EXPECT_FLOAT_EQ(gate.pieceValue, 12.9f);
  EXPECT_EQ(level->playerCarStartValues.turbo, 10);
  EXPECT_EQ(level->opponentCar.carID, 1);
  EXPECT_EQ(level->opponentCar.carSpecs.enginePower, 120);
  ASSERT_EQ(level->selectableCarsInLevel.size(), 2u);
  EXPECT_EQ(level->selectableCarsInLevel[1].carTier, TierType::B);
  EXPECT_EQ(level->selectableCarsInLevel[1].price, 3);
}

TEST_F(RecordsTest, EnumerationsMayBeWrittenByNameOrNumber) {
  LevelGenerationData level;
  // Numbers and names are mixed on purpose: pieceType is a name, while 3, 2, 8 and 41 must come
  // out as S, RECTANGLE, FAR_LEFT and VESPA. The record also leaves out keys,
  // selectableCarsInLevel and pieceQuality, so an empty error list shows that these are optional.
  auto errors = ReadLevel(R"({"index": 4, "lenght": 1, "opponentCar": {"carTier": 3, "carID": 0},
    "levelSections": [{"patternType": 2, "patternArgs": [1, 1],
      "gateDatas": [{"positionInSection": 8, "pieceType": "NITROUS", "brand": 41, "pieceValue": 1, "gatePrice": 1}]}]})",
                          level);
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(level.opponentCar.carTier, TierType::S);
  EXPECT_EQ(level.levelSections[0].patternType, CollectiblePatternType::RECTANGLE);
  EXPECT_EQ(level.levelSections[0].gateDatas[0].positionInSection, GatePosition::FAR_LEFT);
  EXPECT_EQ(level.levelSections[0].gateDatas[0].brand, PieceBrand::VESPA);
}

TEST_F(RecordsTest, BadValuesNameTheFileAndTheField) {
  // opponentCar is required, as the record without it shows. Appending a valid one to the others
  // keeps its absence from adding a second problem.
  const std::string car = R"("opponentCar": {"carTier": "A", "carID": 0})";
  struct Case {
    std::string record;
    // Only the start of the message is compared. Where the text stops after the field path, as in
    // "L.json: $.index", the wording that follows is free to change.
    std::string expected;
  } cases[] = {
      {R"({"lenght": 1, )" + car + "}", "L.json: $.index: is missing"},
      {R"({"index": 0, "length": 1, )" + car + "}", "L.json: $.length: unknown field"},
      {R"({"index": 0, "lenght": -1, )" + car + "}", "L.json: $.lenght: must be from 0 to 500 platforms"},
      {R"({"index": "zero", "lenght": 1, )" + car + "}", "L.json: $.index"},
      {R"({"index": 0, "lenght": 1})", "L.json: $.opponentCar: is missing"},
      {R"({"index": 0, "lenght": 1, "opponentCar": {"carTier": "Z", "carID": 0}})", "L.json: $.opponentCar.carTier"},
      {R"({"index": 0, "lenght": 1, "keys": [{"lengthPercent": 120, "widthPercent": 5}], )" + car + "}",
       "L.json: $.keys[0].lengthPercent: must be from 0 to 100"},
      {R"({"index": 0, "lenght": 1, "keys": [3], )" + car + "}", "L.json: $.keys[0]: expected an object"},
      {R"({"index": 0, "lenght": 1, "levelSections": [{"patternType": "RECTANGLE", "patternArgs": [3]}], )" + car + "}",
       "L.json: $.levelSections[0].patternArgs: RECTANGLE needs two values"},
      {R"({"index": 0, "lenght": 1, "levelSections": [{"patternArgs": [-2]}], )" + car + "}",
       "L.json: $.levelSections[0].patternArgs: counts must be from 0 to 200"},
      {R"({"index": 0, "lenght": 1, "levelSections": [{"reductiveRatio": 1.5}], )" + car + "}",
       "L.json: $.levelSections[0].reductiveRatio: must be from 0 to 1"},
      {R"({"index": 0, "lenght": 1, "levelSections": [{"isStaticSpacing": true}], )" + car + "}",
       "L.json: $.levelSections[0].spacing: must be above 0"},
      {R"({"index": 0, "lenght": 1, "levelSections": [{"gateDatas": [{"positionInSection": 9, "pieceType": 0,
          "pieceValue": 1, "gatePrice": 1}]}], )" +
           car + "}",
       "L.json: $.levelSections[0].gateDatas[0].positionInSection: expected one of CLOSE_RIGHT (0)"},
      {R"({"index": 0, "lenght": 1, "levelSections": [{"gateDatas": [{"positionInSection": 0, "pieceType": 0}]}], )" +
           car + "}",
       "L.json: $.levelSections[0].gateDatas[0].pieceValue: is missing"},
  };
  // Some cases depend on other fields. spacing is demanded because isStaticSpacing is true; the
  // section in the enumeration test has neither and loads without a problem. Position 9 is refused
  // there where 8 was still read as FAR_LEFT.
  for (const Case& c : cases) ExpectProblem(c.record, c.expected);
}

// What a record may ask for is bounded, so content that loads can neither hang the generator nor fill memory.
TEST_F(RecordsTest, RecordsBeyondTheLimitsAreRefused) {
  const std::string car = R"("opponentCar": {"carTier": "A", "carID": 0})";
  // Builds a JSON array of n copies of item, with a comma before each copy but the first: many(2,
  // "{}") gives "[{},{}]". The callers pass one more than the limit, such as 21 sections where 20
  // are allowed.
  auto many = [](int n, const std::string& item) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + item;
    return "[" + out + "]";
  };
  // A complete gate, so that 21 copies of it break the count limit and no field rule.
  const std::string gate = R"({"positionInSection": 0, "pieceType": 0, "pieceValue": 1, "gatePrice": 1})";
  // The large numbers test different checks. 2147483647 still fits a 32-bit integer, so the range
  // rule has to refuse it. 1e30 fits a 32-bit float and must fail the limit of 1000000, while
  // 1e300 fits only a double and must be reported as outside the float range, not turned into
  // infinity.
  struct Case {
    std::string record;
    std::string expected;
  } cases[] = {
      {R"({"index": 0, "lenght": 100000, )" + car + "}", "L.json: $.lenght: must be from 0 to 500 platforms"},
      {R"({"index": 0, "lenght": 2147483647, )" + car + "}", "L.json: $.lenght: must be from 0 to 500"},
      {R"({"index": 0, "lenght": 1, "levelSections": [{"patternArgs": [2147483647]}], )" + car + "}",
       "L.json: $.levelSections[0].patternArgs: counts must be from 0 to 200"},
      {R"({"index": 0, "lenght": 1, "levelSections": [{"patternType": "RECTANGLE", "patternArgs": [3, 999]}], )" +
           car + "}",
       "L.json: $.levelSections[0].patternArgs: counts must be from 0 to 200"},
      {R"({"index": 0, "lenght": 1, "levelSections": )" + many(21, "{}") + ", " + car + "}",
       "L.json: $.levelSections: 21 sections, at most 20"},
      {R"({"index": 0, "lenght": 1, "keys": )" + many(101, R"({"lengthPercent": 1, "widthPercent": 1})") + ", " +
           car + "}",
       "L.json: $.keys: 101 keys, at most 100"},
      {R"({"index": 0, "lenght": 1, "levelSections": [{"gateDatas": )" + many(21, gate) + "}], " + car + "}",
       "L.json: $.levelSections[0].gateDatas: 21 gates, at most 20"},
      {R"({"index": 0, "lenght": 1, "selectableCarsInLevel": )" + many(11, R"({"carTier": "A", "carID": 0})") +
           ", " + car + "}",
       "L.json: $.selectableCarsInLevel: 11 cars, at most 10"},
      {R"({"index": 0, "lenght": 1, "levelSections": [{"gateDatas": [{"positionInSection": 0, "pieceType": 0,
          "pieceValue": 1e30, "gatePrice": 1}]}], )" +
           car + "}",
       "L.json: $.levelSections[0].gateDatas[0].pieceValue: must be from -1000000 to 1000000"},
      {R"({"index": 0, "lenght": 1, "levelSections": [{"reductiveRatio": 1e300}], )" + car + "}",
       "L.json: $.levelSections[0].reductiveRatio: number out of the 32-bit float range"},
  };
  for (const Case& c : cases) ExpectProblem(c.record, c.expected);
}

TEST_F(RecordsTest, AFaultyRecordIsLeftOutAndTheRestLoad) {
  // Declared before the manager built on it, so it is destroyed after the manager.
  gd::Resources bad(FixturePath("bad"));
  AssetManager assets(bad);
  ASSERT_NE(assets.GetLevelGenerationData(0), nullptr);
  EXPECT_EQ(assets.GetLevelGenerationData(1), nullptr);  // misspelt "lenght"
  EXPECT_EQ(assets.GetLevelGenerationData(2), nullptr);  // a gate in no cell
  EXPECT_EQ(assets.GetLevelGenerationData(3), nullptr);  // not JSON
  // Only the record with index 0 remains: a faulty neighbour neither stops the load nor leaves a
  // half-read entry in the collection.
  EXPECT_EQ(assets.levelGenerationDatas().size(), 1u);
  // One misspelling gives two messages, the unknown name and the missing one. Reading therefore
  // has to go on after the first problem in a record.
  EXPECT_TRUE(LoggedError("Misspelt.json: $.length: unknown field"));
  EXPECT_TRUE(LoggedError("Misspelt.json: $.lenght: is missing"));
  EXPECT_TRUE(LoggedError("BadGate.json: $.levelSections[1].gateDatas[0].positionInSection"));
  // Text that does not parse has no fields, so only the file name is looked for.
  EXPECT_TRUE(LoggedError("Syntax.json"));
  // A car catalogue naming a template that does not exist is left out too, and says which entry.
  EXPECT_EQ(assets.GetCarData(), nullptr);
  EXPECT_TRUE(LoggedError("Cars.json: $.RaceCarTemplates[1].modelTemplate"));
}

TEST_F(RecordsTest, PowerWeighsEngineTurboIntakeAndWeightOnly) {
  // The fixture configuration weighs them 0.5, 0.25, 0.125 and 2.
  CarSelection car;
  car.carSpecs.enginePower = 100;
  car.carSpecs.turbo = 40;
  car.carSpecs.intake = 8;
  car.carSpecs.weight = -5;
  // The three parts that must not count get values so large that any share of them in the sum
  // would show.
  car.carSpecs.tireQuality = 1000;
  car.carSpecs.gearTransmissionFactor = 1000;
  car.carSpecs.nitrous = {1000, 1000};
  // 100 * 0.5 + 40 * 0.25 + 8 * 0.125 - 5 * 2 = 51. The negative weight lowers the result and is
  // not clamped to 0.
  EXPECT_FLOAT_EQ(car.CalculatePower(), 50 + 10 + 1 - 10);

  CarSelection idle;
  idle.carSpecs.tireQuality = 5;
  idle.carSpecs.nitrous = {3, 2};
  // The weighed parts keep their defaults here, so the exact 0 also shows that those defaults are
  // zero.
  EXPECT_EQ(idle.CalculatePower(), 0);
}

}  // namespace
}  // namespace game::test
