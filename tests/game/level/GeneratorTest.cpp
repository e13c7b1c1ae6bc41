// The level generator: the platform chain, pick-up patterns, gate cells, keys, the generation sequence and the
// warm pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "LevelTestSupport.h"
#include "game/level/LevelEnumNames.h"
#include "game/level/LevelGenerator.h"
#include "game/core/PlayerCharacter.h"
#include "game/ui/SplashView.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "platform/scene/GameObject.h"

namespace game::test {
namespace {

using Rows = LevelGenerator::Rows;
using Floats = std::vector<float>;

// Positions such as 5 + 5 / 3 have no exact float value, so they are compared within this
// tolerance.
constexpr float kEps = 1e-4f;

void ExpectNear(gd::Vector3 actual, gd::Vector3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, kEps) << what;
  EXPECT_NEAR(actual.y, expected.y, kEps) << what;
  EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

// [SECTION] layout geometry on its own

TEST(LaneTest, LanesSpreadFromTheCentreWithTheExtraOneOnTheLeft) {
  struct Case {
    int lanes;
    Floats expected;
  } cases[] = {
      {0, {}},
      {1, {0}},
      {3, {-2, 0, 2}},            // w = 6 / 3
      {4, {-3, -1.5f, 0, 1.5f}},  // w = 6 / 4
      {5, {-2.4f, -1.2f, 0, 1.2f, 2.4f}},
  };
  for (const Case& c : cases) {
    // The expected values fit x = (i - lanes / 2) * width / lanes, with lanes / 2 rounded down.
    // For 4 lanes on a width of 6 that is (0 - 2) * 1.5 = -3 up to (3 - 2) * 1.5 = 1.5, so one
    // lane is always at 0. No lanes give an empty list.
    Floats lanes = LevelGenerator::CalculateLanes(c.lanes, 6);
    ASSERT_EQ(lanes.size(), c.expected.size()) << c.lanes << " lanes";
    for (std::size_t i = 0; i < lanes.size(); ++i) EXPECT_NEAR(lanes[i], c.expected[i], kEps) << c.lanes << " lanes";
  }
  EXPECT_EQ(LevelGenerator::CalculateLanes(5, 10), (Floats{-4, -2, 0, 2, 4}));
}

TEST(PatternTest, TriangleRowsWidenByOneUpToEveryLane) {
  Floats lanes{-4, -2, 0, 2, 4};
  Rows rows = LevelGenerator::TrianglePattern(lanes, {7});
  // The argument is the number of rows. Row k, counted from 1, holds k lanes starting at index 2 -
  // k / 2, rounded down: two lanes start at index 1 (-2, 0) and four at index 0 (-4 to 2). From
  // the fifth row on, all five lanes are used and the width stops growing.
  Rows expected{{0}, {-2, 0}, {-2, 0, 2}, {-4, -2, 0, 2}, lanes, lanes, lanes};
  EXPECT_EQ(rows, expected);
  // On four lanes the centre lane is index 2, the lane at x = 0.
  EXPECT_EQ(LevelGenerator::TrianglePattern({-3, -1, 0, 1}, {2}), (Rows{{0}, {-1, 0}}));
}

TEST(PatternTest, RectangleRowsAreOneCentredRun) {
  Floats lanes{-4, -2, 0, 2, 4};
  // The arguments are rows, then columns. An even number of columns cannot be centred, so the
  // extra lane is taken on the left: -2 and 0, not 0 and 2.
  EXPECT_EQ(LevelGenerator::RectanglePattern(lanes, {3, 2}), (Rows{{-2, 0}, {-2, 0}, {-2, 0}}));
  EXPECT_EQ(LevelGenerator::RectanglePattern(lanes, {1, 3}), (Rows{{-2, 0, 2}}));
  EXPECT_EQ(LevelGenerator::RectanglePattern(lanes, {1, 9}), (Rows{lanes}));  // more columns than lanes: all
  EXPECT_EQ(LevelGenerator::RectanglePattern(lanes, {0, 2}), Rows{});
}

TEST(PatternTest, ScatteredRowsNeverFillEveryLaneAndReachTheCount) {
  // A fixed seed makes the 200 trials the same on every run.
  gd::Random::InitState(11);
  Floats lanes{-4, -2, 0, 2, 4};
  bool sawEmptyRow = false;
  for (int trial = 0; trial < 200; ++trial) {
    Rows rows = LevelGenerator::NoPattern(lanes, {9});
    int total = 0;
    for (const Floats& row : rows) {
      EXPECT_LT(row.size(), lanes.size());
      Floats sorted = row;
      // adjacent_find compares neighbours only, so equal lanes have to be brought together first.
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a lane twice in one row";
      for (float x : row) EXPECT_NE(std::find(lanes.begin(), lanes.end(), x), lanes.end());
      sawEmptyRow = sawEmptyRow || row.empty();
      total += static_cast<int>(row.size());
    }
    EXPECT_GE(total, 9);
    // The last row is begun with at most 8 placed and holds at most 4 of the 5 lanes, so the total
    // ends at 12 or less: 9 - 1 + 5 - 1.
    EXPECT_LE(total, 9 + 5 - 2);
  }
  // Rows without a pick-up are part of the pattern, so callers must accept an empty row in the
  // middle of a section.
  EXPECT_TRUE(sawEmptyRow);
  EXPECT_EQ(LevelGenerator::NoPattern(lanes, {0}), Rows{});
}

TEST(PatternTest, AnUnknownPatternGivesNoRows) {
  LevelSection section;
  // A value outside the named patterns. The section still carries an argument, so the empty result
  // comes from the type alone.
  section.patternType = static_cast<CollectiblePatternType>(5);
  section.patternArgs = {4};
  EXPECT_EQ(LevelGenerator::GetCollectibleLocationsBySection({-2, 0, 2}, section), Rows{});
}

TEST(SectionTest, SectionsShareTheStretchAndEndTenUnitsShort) {
  // Ten units are taken off the end before dividing: (25 - 5 - 10) / 2 = 5 for each section. In
  // the second call (160 - 100 - 10) / 5 = 10, which puts the third section at 120 to 130.
  auto two = LevelGenerator::CalculateSectionSpaces(5, 25, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], (LevelGenerator::SectionSpace{5, 10}));
  EXPECT_EQ(two[1], (LevelGenerator::SectionSpace{10, 15}));
  auto five = LevelGenerator::CalculateSectionSpaces(100, 160, 5);
  ASSERT_EQ(five.size(), 5u);
  EXPECT_EQ(five[2], (LevelGenerator::SectionSpace{120, 130}));
  EXPECT_EQ(five[4], (LevelGenerator::SectionSpace{140, 150}));
  // A count of zero or less must give an empty list rather than reach a division by the count.
  EXPECT_TRUE(LevelGenerator::CalculateSectionSpaces(5, 25, 0).empty());
  EXPECT_TRUE(LevelGenerator::CalculateSectionSpaces(5, 25, -1).empty());
}

TEST(GateCellTest, NineCellsAndAnInvalidOne) {
  Floats lanes{-4, -2, 0, 2, 4};
  // A length of 30 tells the rows apart: CLOSE is at the start, FAR at the end and MIDDLE a third
  // of the way in, at 110 and not at the midpoint 115. The side columns are the lanes next to the
  // centre, -2 and 2, not the outermost ones. A cell outside the nine gives the zero vector.
  LevelGenerator::SectionSpace space{100, 130};
  struct Case {
    GatePosition cell;
    gd::Vector3 expected;
  } cases[] = {
      {GatePosition::CLOSE_RIGHT, {2, -0.5f, 100}},   {GatePosition::CLOSE_CENTER, {0, -0.5f, 100}},
      {GatePosition::CLOSE_LEFT, {-2, -0.5f, 100}},   {GatePosition::MIDDLE_RIGHT, {2, -0.5f, 110}},
      {GatePosition::MIDDLE_CENTER, {0, -0.5f, 110}}, {GatePosition::MIDDLE_LEFT, {-2, -0.5f, 110}},
      {GatePosition::FAR_RIGHT, {2, -0.5f, 130}},     {GatePosition::FAR_CENTER, {0, -0.5f, 130}},
      {GatePosition::FAR_LEFT, {-2, -0.5f, 130}},     {static_cast<GatePosition>(9), {0, 0, 0}},
      {static_cast<GatePosition>(-1), {0, 0, 0}},
  };
  for (const Case& c : cases)
    ExpectNear(LevelGenerator::CalculateGatePosition(space, lanes, c.cell), c.expected, ToString(c.cell).c_str());
}

// [SECTION] whole generations

class GeneratorTest : public LevelTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first: it resets the statics, registers the components and
    // obstacle kind, seeds the random numbers and makes `resources` the current store. Everything
    // below is built on that state.
    LevelTest::SetUp();
    assets = std::make_unique<AssetManager>(resources);
    ASSERT_TRUE(assets->errors().empty()) << assets->errors().messages.front();
    pool = engine.scene().CreateObject("LevelPoolManager")->AddComponent<LevelPoolManager>();
    pool->OnInitialize(assets.get());
    character = engine.scene().CreateObject("Character")->AddComponent<PlayerCharacter>();
    benchmark = engine.scene().CreateObject("BenchmarkManager")->AddComponent<BenchmarkManager>();
    generator = engine.scene().CreateObject("LevelGenerator")->AddComponent<LevelGenerator>();
    // Hands the generator its collaborators directly; no container takes part in these tests.
    generator->OnInitialize(pool, character, benchmark);
    SplashView::OnLoadStatusChanged.Add([this](float p) { progress.push_back(p); });
  }

  template <class T>
  std::vector<T*> Active(const std::vector<T*>& all) const {
    // Keeps the order of the pool's list. The tests that read `gates[0]` or `keys[1]` depend on
    // it.
    std::vector<T*> out;
    for (T* t : all)
      if (t->Active()) out.push_back(t);
    return out;
  }
  std::vector<PlatformBase*> ActivePlatforms(PlatformType type) const {
    std::vector<PlatformBase*> out;
    for (PlatformBase* p : Active(pool->platformBases()))
      if (p->PlatformType() == type) out.push_back(p);
    return out;
  }
  std::vector<gd::Vector3> ActiveCollectiblePositions(CollectibleType type) const {
    std::vector<gd::Vector3> out;
    for (CollectibleBase* c : Active(pool->collectibleBases()))
      if (c->CollectibleType() == type) out.push_back(c->gameObject()->transform().position());
    return out;
  }
  // Goes through the character's own event manager, the channel on which the generator hears
  // ON_RESTART and ON_FINISH and starts a new generation.
  void Raise(CharacterEventType type) { character->GetEventManager()->InvokeEvent(type); }

  // Owned by the fixture, while the pool keeps working from the plain pointer it got in
  // OnInitialize. The pointers below refer to components on objects of the engine's scene and are
  // not deleted here.
  std::unique_ptr<AssetManager> assets;
  LevelPoolManager* pool = nullptr;
  PlayerCharacter* character = nullptr;
  BenchmarkManager* benchmark = nullptr;
  LevelGenerator* generator = nullptr;
  std::vector<float> progress;
};

TEST_F(GeneratorTest, PlatformsAreLaidEndToEndFromTheStart) {
  generator->Init();  // level index 0: three ordinary platforms of length 10
  std::vector<float> classicZ;
  for (PlatformBase* p : ActivePlatforms(PlatformType::CLASSIC)) {
    classicZ.push_back(p->gameObject()->transform().position().z);
    EXPECT_EQ(p->gameObject()->transform().position().y, -1);
  }
  // Four centres for a level of three: the first platform, at -5, comes on top of the record's
  // count. Each centre is one platform length, 10, after the last, which puts the finish platform
  // at 25 + 10 = 35.
  EXPECT_EQ(classicZ, (std::vector<float>{-5, 5, 15, 25}));
  ASSERT_EQ(ActivePlatforms(PlatformType::FINISH).size(), 1u);
  ExpectNear(ActivePlatforms(PlatformType::FINISH)[0]->gameObject()->transform().position(), {0, -1, 35}, "finish");
  ASSERT_EQ(ActivePlatforms(PlatformType::RESULT).size(), 1u);
  // The result platform is 30 long: its centre is 5 + 15 behind the finish platform's.
  ExpectNear(ActivePlatforms(PlatformType::RESULT)[0]->gameObject()->transform().position(), {0, -1, 55}, "result");
  ExpectNear(LevelData::Instance().parkingLotAreaPosition, {0, -1, 55}, "parking lot");
  // The runner is placed at the centre of the first platform.
  ExpectNear(character->transform()->position(), {0, 0, -5}, "runner");
  EXPECT_EQ(generator->PlatformSize(), gd::Vector3(10, 1, 10));
}

TEST_F(GeneratorTest, InitWarmsThePlatformPoolBeforeTheFirstLevel) {
  generator->Init();
  std::size_t classic = 0, finish = 0;
  for (PlatformBase* p : pool->platformBases()) {
    classic += p->PlatformType() == PlatformType::CLASSIC;
    finish += p->PlatformType() == PlatformType::FINISH;
  }
  EXPECT_EQ(classic, 25u);  // the level's four classic platforms came from the warm-up copies
  EXPECT_EQ(finish, 2u);
  // 25 classic, 2 finish and 1 result platform.
  EXPECT_EQ(pool->PlatformCount(), 28u);
}

// A content with a level longer than the usual warm-up: its platforms are made on the loading screen, not in the
// frame that first generates it.
TEST_F(GeneratorTest, InitMakesThePlatformsOfTheLongestLevel) {
  namespace fs = std::filesystem;
  // The test edits a record, so it works on a copy of the fixture. Removing the folder first
  // clears what an interrupted run may have left, such as an already edited record.
  const fs::path copy = fs::path(testing::TempDir()) / "gd-long-track";
  fs::remove_all(copy);
  fs::copy(FixturePath("track"), copy, fs::copy_options::recursive);
  const fs::path record = copy / "Resources/Data/LevelGenerationData/Level2.json";
  nlohmann::json level = nlohmann::json::parse(std::ifstream(record));
  // The key is spelled as in the record. It counts the ordinary platforms only, so 40 here means
  // 41 classic platforms once the first one is added.
  level["lenght"] = 40;
  // The stream is a temporary, so the file is closed at the end of this statement, before the
  // store and the asset manager below read it.
  std::ofstream(record) << level.dump();
  gd::Resources longer(copy.string());
  gd::Resources::SetCurrent(&longer);
  AssetManager longAssets(longer);
  ASSERT_TRUE(longAssets.errors().empty()) << longAssets.errors().messages.front();
  // The pool was set up with the unedited assets in SetUp and has to be pointed at the longer
  // content before Init warms it.
  pool->OnInitialize(&longAssets);

  PlayerData::Instance().levelIndex = 0;  // a short level first
  generator->Init();
  const std::size_t made = pool->PlatformCount();
  EXPECT_EQ(made, 41u + 2 + 1);  // the first platform and 40 more, two finishes, the result platform
  PlayerData::Instance().levelIndex = 2;
  Raise(CharacterEventType::ON_FINISH);
  EXPECT_EQ(ActivePlatforms(PlatformType::CLASSIC).size(), 41u);
  // The first level was short, so an unchanged count shows that Init sized the warm-up by the
  // longest record and not by the level it was about to lay.
  EXPECT_EQ(pool->PlatformCount(), made);
  // `longer` is destroyed at the end of this test, before TearDown runs, so the current store must
  // not point to it any more.
  gd::Resources::SetCurrent(&resources);
  fs::remove_all(copy);
}

TEST_F(GeneratorTest, PickUpsFollowEachSectionsPatternAndKind) {
  generator->Init();
  // Section 0 runs from 5 to 10: three triangle rows, evenly spaced, none reductive.
  std::vector<gd::Vector3> money = ActiveCollectiblePositions(CollectibleType::NUTRITIVE);
  // The last is the penalty block dealt at (0, 14), a metre before the key at (0, 15): dealt as money instead.
  std::vector<gd::Vector3> expectedMoney{{0, 0.75f, 5},
                                         {-2, 0.75f, 5 + 5.0f / 3},
                                         {0, 0.75f, 5 + 5.0f / 3},
                                         {-2, 0.75f, 5 + 10.0f / 3},
                                         {0, 0.75f, 5 + 10.0f / 3},
                                         {2, 0.75f, 5 + 10.0f / 3},
                                         {0, 0.75f, 14}};
  // The count is checked first because the loop below only asks whether each expected position is
  // present; an extra pick-up would pass it unnoticed.
  ASSERT_EQ(money.size(), expectedMoney.size());
  for (const gd::Vector3& expected : expectedMoney)
    EXPECT_TRUE(std::any_of(money.begin(), money.end(),
                            [&](const gd::Vector3& m) { return gd::Vector3::Distance(m, expected) < 1e-3f; }))
        << "money at (" << expected.x << ", " << expected.z << ")";
  // Section 1 runs from 10 to 15: a 2 x 2 rectangle with static spacing 4, every pick-up reductive but the one
  // beside the key.
  std::vector<gd::Vector3> minus = ActiveCollectiblePositions(CollectibleType::REDUCTIVE);
  // The static spacing sets the rows 4 apart, at 10 and 14, instead of dividing the section's 5
  // units between them. The fourth block, at (0, 14), is the one that became money above.
  // Reductive pick-ups lie at height 0.25, money at 0.75.
  std::vector<gd::Vector3> expectedMinus{{-2, 0.25f, 10}, {0, 0.25f, 10}, {-2, 0.25f, 14}};
  ASSERT_EQ(minus.size(), expectedMinus.size());
  for (std::size_t i = 0; i < minus.size(); ++i) ExpectNear(minus[i], expectedMinus[i], "reductive");
  for (CollectibleBase* c : Active(pool->collectibleBases()))
    if (c->CollectibleType() != CollectibleType::KEY) {
      // Both kinds carry the same positive number; a reductive pick-up is told apart by its type,
      // not by a negative value.
      EXPECT_EQ(c->Value(), 150);  // the configuration's value
    }
}

TEST_F(GeneratorTest, KeysUseTheWholeStretchAndTheWholeWidth) {
  generator->Init();
  // Keys are placed in percent of the stretch and of the width. The stretch is the full 5 to 25,
  // without the ten units the sections leave free, and the width runs from -5 to 5, beyond the
  // outermost lanes.
  std::vector<gd::Vector3> keys = ActiveCollectiblePositions(CollectibleType::KEY);
  ASSERT_EQ(keys.size(), 3u);
  ExpectNear(keys[0], {0, 0.5f, 15}, "50 / 50");  // halfway along 5..25, on the centre line
  ExpectNear(keys[1], {-5, 0.5f, 5}, "0 / 0");    // the stretch's start, the left edge
  ExpectNear(keys[2], {5, 0.5f, 25}, "100 / 100");
}

TEST_F(GeneratorTest, GatesStandInTheirCellsWithTheirRecordsValues) {
  generator->Init();
  std::vector<Gate*> gates = Active(pool->gates());
  ASSERT_EQ(gates.size(), 2u);
  // MIDDLE is a third of the way into the section: 5 + (10 - 5) / 3, about 6.67.
  ExpectNear(gates[0]->gameObject()->transform().position(), {-2, -0.5f, 5 + 5.0f / 3}, "MIDDLE_LEFT of 5..10");
  EXPECT_EQ(gates[0]->CurrentCarPieceType(), CarPieceType::ENGINE);
  EXPECT_EQ(gates[0]->PieceQuality(), PieceQuality::LOW);
  EXPECT_EQ(gates[0]->PieceBrand(), PieceBrand::BMW);
  EXPECT_FLOAT_EQ(gates[0]->Price(), 100);
  EXPECT_FLOAT_EQ(gates[0]->Value(), 12.9f);
  EXPECT_TRUE(gates[0]->showDescription);
  ExpectNear(gates[1]->gameObject()->transform().position(), {2, -0.5f, 15}, "FAR_RIGHT of 10..15");
  EXPECT_FALSE(gates[1]->showDescription);
  // 12.9 counts as 12, so the total is 19. Truncating after adding the two values could give a
  // different sum.
  EXPECT_EQ(LevelData::Instance().TotalPowerThatCanBeCollected, 12 + 7);  // each value truncated
}

TEST_F(GeneratorTest, ARecordWithoutSectionsStillGetsPlatformsAndKeys) {
  PlayerData::Instance().levelIndex = 1;  // no ordinary platforms, no sections, one key
  generator->Init();
  // The first platform is laid even when the record asks for none, so the finish follows at -5 +
  // 10 = 5.
  EXPECT_EQ(ActivePlatforms(PlatformType::CLASSIC).size(), 1u);
  ExpectNear(ActivePlatforms(PlatformType::FINISH)[0]->gameObject()->transform().position(), {0, -1, 5}, "finish");
  EXPECT_TRUE(Active(pool->gates()).empty());
  EXPECT_TRUE(ActiveCollectiblePositions(CollectibleType::NUTRITIVE).empty());
  // The stretch runs backwards, from 5 to the first platform's centre at -5.
  std::vector<gd::Vector3> keys = ActiveCollectiblePositions(CollectibleType::KEY);
  ASSERT_EQ(keys.size(), 1u);
  // A quarter of the way from 5 back to -5 is 5 - 10 / 4 = 2.5. Across the track, 2.5 is three
  // quarters of the way from the left edge at -5. A negative stretch length must therefore be
  // accepted.
  ExpectNear(keys[0], {2.5f, 0.5f, 2.5f}, "key");
}

TEST_F(GeneratorTest, OneGenerationReportsInOrder) {
  int levelGeneratedEvents = 0;
  character->GetEventManager()->SubscribeEvent(CharacterEventType::ON_LEVEL_GENERATED, [&] { ++levelGeneratedEvents; });
  std::vector<int> levels;
  generator->OnLevelGenerated.Add([&](const Level& level) {
    levels.push_back(level.LevelIndex);
    EXPECT_EQ(level.LevelLength, LevelLength::SHORT);
    EXPECT_EQ(level.LevelDifficulty, LevelDifficulty::EASY);
  });

  generator->Init();
  // Init by itself takes the bar to 45. The step to 100 follows after a delay, so it cannot appear
  // here.
  EXPECT_EQ(progress, (std::vector<float>{7, 25, 30, 35, 40, 45}));
  // The reported level counts from 1, while the saved and the current index count from 0: index 0
  // is reported as level 1.
  EXPECT_EQ(levels, std::vector<int>{1});
  EXPECT_EQ(levelGeneratedEvents, 1);
  EXPECT_EQ(PlayerData::Instance().generatedLevelCount, 1);
  EXPECT_EQ(character->tutorialStarts, 1);
  EXPECT_TRUE(gd::Log::Contains("Level Index: 1 | Level Lenght: SHORT | Level Difficulty: EASY"));
  EXPECT_EQ(LevelData::Instance().CurrentLevelIndex, 0);
  EXPECT_EQ(LevelData::Instance().CurrentLevelGenerationData, assets->GetLevelGenerationData(0));
}

TEST_F(GeneratorTest, TheBarReachesFullSixSecondsLaterOnAFirstRunAndTwoSecondsAfterwards) {
  generator->Init();  // not measured yet
  // 5.9 and then 0.2 seconds fall on either side of the six-second mark, which pins the delay
  // without depending on the exact frame. The 1.9 and 0.2 further down do the same for two
  // seconds.
  engine.RunFor(5.9);
  EXPECT_EQ(progress.back(), 45);
  engine.RunFor(0.2);
  EXPECT_EQ(progress.back(), 100);

  // Marking the performance as measured is what selects the shorter delay for the next generation;
  // the completed tutorial keeps `tutorialStarts` at 1.
  PlayerData::Instance().isPerformanceMeasured = true;
  PlayerData::Instance().tutorialCompleted = true;
  Raise(CharacterEventType::ON_RESTART);
  EXPECT_EQ(progress.back(), 45);
  engine.RunFor(1.9);
  EXPECT_EQ(progress.back(), 45);
  engine.RunFor(0.2);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(character->tutorialStarts, 1);  // the tutorial is done now
}

TEST_F(GeneratorTest, RestartKeepsTheCounterAndTheRecordFollowsTheSavedIndex) {
  PlayerData::Instance().levelIndex = 4;  // past the authored records: one at random, every time
  generator->Init();
  // The counter starts from the saved index plus one, 4 + 1 = 5, even though the record itself is
  // drawn from the few that exist.
  EXPECT_EQ(generator->CurrentLevel()->LevelIndex, 5);
  EXPECT_EQ(LevelGenerator::Counter(), 5);

  PlayerData::Instance().levelIndex = 0;
  Raise(CharacterEventType::ON_RESTART);
  EXPECT_EQ(generator->CurrentLevel()->LevelIndex, 5);
  EXPECT_EQ(LevelData::Instance().CurrentLevelGenerationData->index, 0);
  // The difficulty follows the counter and not the record: the same record 0 is EASY as level 1
  // and MEDIUM as level 5.
  EXPECT_EQ(generator->CurrentLevel()->LevelDifficulty, LevelDifficulty::MEDIUM);

  PlayerData::Instance().levelIndex = 1;
  Raise(CharacterEventType::ON_FINISH);
  // ON_FINISH moves the counter on from 5 to 6, where ON_RESTART left it alone.
  EXPECT_EQ(generator->CurrentLevel()->LevelIndex, 6);
  EXPECT_EQ(LevelData::Instance().CurrentLevelGenerationData->index, 1);
  // Init, the restart and the finish each count as a generation, unlike the level counter, which a
  // restart does not raise.
  EXPECT_EQ(PlayerData::Instance().generatedLevelCount, 3);
}

TEST_F(GeneratorTest, ANewGenerationHidesWhatThePreviousLevelUsed) {
  PlayerData::Instance().levelIndex = 2;
  generator->Init();
  std::size_t madeCollectibles = pool->CollectibleCount();
  PlayerData::Instance().levelIndex = 1;
  Raise(CharacterEventType::ON_FINISH);
  EXPECT_EQ(Active(pool->collectibleBases()).size(), 1u);  // only the one key
  // Unused pick-ups are switched off but stay in the pool, so going to a smaller level neither
  // makes nor removes any.
  EXPECT_EQ(pool->CollectibleCount(), madeCollectibles);
  EXPECT_TRUE(Active(pool->gates()).empty());
  EXPECT_EQ(ActivePlatforms(PlatformType::CLASSIC).size(), 1u);
  // The level at index 2 adds 8 * 21 = 168 and the one at index 1 has no gates to add anything.
  // The total therefore carries over from one generation to the next.
  EXPECT_EQ(LevelData::Instance().TotalPowerThatCanBeCollected, 0 + 8 * 21);  // not reset by the generator
}

TEST_F(GeneratorTest, WarmPoolsMakeNothingNewOverFiftyGenerations) {
  PlayerData::Instance().levelIndex = 2;  // the largest fixture level
  generator->Init();
  // Taken after the first generation, which may still make objects; from here on each count has to
  // stand still.
  std::size_t platforms = pool->PlatformCount(), collectibles = pool->CollectibleCount(), gates = pool->GateCount();
  std::size_t objects = engine.scene().ObjectCount();
  // Makes sure the level is large enough for the comparison to mean something; with an empty pool
  // the loop would pass trivially.
  ASSERT_GT(collectibles, 100u);
  for (int i = 0; i < 50; ++i) {
    // Even rounds restart and odd ones finish, so each way into a new generation is run 25 times.
    Raise(i % 2 ? CharacterEventType::ON_FINISH : CharacterEventType::ON_RESTART);
    ASSERT_EQ(pool->PlatformCount(), platforms) << "generation " << i;
    ASSERT_EQ(pool->CollectibleCount(), collectibles) << "generation " << i;
    ASSERT_EQ(pool->GateCount(), gates) << "generation " << i;
  }
  // The scene's own count also catches objects made outside the three pools counted above.
  EXPECT_EQ(engine.scene().ObjectCount(), objects);
}

TEST_F(GeneratorTest, WithoutALevelRecordNothingIsLaidAndTheReasonIsLogged) {
  gd::Resources empty(FixturePath("empty"));
  AssetManager noRecords(empty);
  // Replaces the assets given in SetUp, so the generator finds no record when it asks the pool for
  // one.
  pool->OnInitialize(&noRecords);
  generator->Init();
  EXPECT_TRUE(LoggedError("no level record"));
  // The generation has to stop before placing anything; even the first platform, which is laid
  // without a record asking for it, must be absent.
  EXPECT_TRUE(Active(pool->platformBases()).empty());
}

}  // namespace
}  // namespace game::test
