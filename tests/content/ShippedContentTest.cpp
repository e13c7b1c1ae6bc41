// The content the game ships with: it passes the content check, and the levels use what the game offers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/ContentCheck.h"
#include "game/base/GameStatics.h"
#include "game/core/GameComponents.h"
#include "game/level/AssetManager.h"
#include "game/level/LevelEnumNames.h"
#include "game/state/GameConfig.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/resources/Resources.h"
#include "platform/scene/ComponentRegistry.h"

namespace {

// Reads the assets folder of the source tree itself, so an edit to a level or car record can fail
// a test here. One test hands the folder to the content check; the others share a fixture that
// builds a new catalogue for each test and walks its levels or cars. The expected counts are
// written out as numbers, so they have to move together with the content they describe.
const std::string kAssets = std::string(GD_SOURCE_DIR) + "/assets";

TEST(ShippedContent, PassesTheContentCheck) {
  std::vector<std::string> problems = app::CheckContent(kAssets);
  std::string all;
  // Joined into one text so that a single failure lists all the problems, one per line.
  for (const std::string& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

class ShippedCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    game::ResetStatics();
    gd::Log::SetPrintLevel(gd::LogLevel::Silent);
    gd::MaterialLibrary::Instance().Clear();
    game::RegisterGameComponents(gd::ComponentRegistry::Instance());
    gd::Resources::SetCurrent(&resources);
    // Built last, so that its constructor runs with the component types registered and the
    // resources already current.
    catalogue = std::make_unique<game::AssetManager>(resources);
  }
  void TearDown() override {
    catalogue.reset();
    game::ResetStatics();
    // The current resources are a member of this fixture; left set, the pointer would dangle once
    // the test object is destroyed.
    gd::Resources::SetCurrent(nullptr);
  }

  gd::Resources resources{kAssets};
  std::unique_ptr<game::AssetManager> catalogue;
};

TEST_F(ShippedCatalogue, LevelsRunFromZeroWithoutGapsAndGrow) {
  ASSERT_GE(catalogue->levelGenerationDatas().size(), 15u);
  int previousLength = -1;
  // Looks each level up by index, so a gap in the numbering stops the test before the null record
  // is read. Equal lengths pass: 10, 10, 12 is accepted, 10, 9 is not.
  for (int index = 0; index < static_cast<int>(catalogue->levelGenerationDatas().size()); ++index) {
    const game::LevelGenerationData* level = catalogue->GetLevelGenerationData(index);
    ASSERT_NE(level, nullptr) << "no record for level " << index;
    EXPECT_GE(level->lenght, previousLength) << level->file;
    previousLength = level->lenght;
    EXPECT_FALSE(level->keys.empty()) << level->file;
  }
}

// Across the levels the road shows every pattern, part kind, cell, look and brand the game has.
TEST_F(ShippedCatalogue, TheLevelsUseEveryPatternPartCellLookAndBrand) {
  // Sets keep one copy of each value, so their sizes count distinct values: two gates of the same
  // brand add one to brands.
  std::set<int> patterns, kinds, cells, looks, brands;
  for (const auto& level : catalogue->levelGenerationDatas())
    for (const game::LevelSection& section : level->levelSections) {
      patterns.insert(static_cast<int>(section.patternType));
      for (const game::GateData& gate : section.gateDatas) {
        kinds.insert(static_cast<int>(gate.pieceType));
        cells.insert(static_cast<int>(gate.positionInSection));
        looks.insert(static_cast<int>(gate.pieceQuality));
        brands.insert(static_cast<int>(gate.brand));
      }
    }
  EXPECT_EQ(patterns.size(), 3u);
  EXPECT_EQ(kinds.size(), 8u);
  EXPECT_EQ(cells.size(), 9u);
  EXPECT_EQ(looks.size(), 2u);
  EXPECT_EQ(brands.size(), 42u);
}

// Each level offers a free car and one the player can pay for with the keys lying on that level's road.
TEST_F(ShippedCatalogue, EveryLevelHasAFreeCarAndOneItsOwnKeysBuy) {
  for (const auto& level : catalogue->levelGenerationDatas()) {
    bool free = false, affordable = false;
    for (const game::CarSelection& car : level->selectableCarsInLevel) {
      free = free || car.price <= 0;
      // Only this level's keys count, not savings from earlier ones. With 12 keys a price of 12
      // passes and 13 does not; a price of 0 counts as free, never as affordable.
      affordable = affordable || (car.price > 0 && car.price <= static_cast<int>(level->keys.size()));
    }
    EXPECT_TRUE(free) << level->file;
    EXPECT_TRUE(affordable) << level->file;
  }
}

TEST_F(ShippedCatalogue, TenCarModelsOrMoreOverEveryTier) {
  ASSERT_NE(catalogue->raceCars(), nullptr);
  std::set<int> tiers;
  std::set<std::string> models;
  for (const game::RaceCarTemplate& car : *catalogue->raceCars()) {
    tiers.insert(static_cast<int>(car.tierType));
    ASSERT_NE(car.modelTemplate, nullptr) << car.name;
    // Models are told apart by file, so two cars sharing one file count once towards the ten.
    models.insert(car.modelTemplate->file());
    EXPECT_GE(car.modelTemplate->root().children.size(), 6u) << car.name << ": body, cabin and four wheels at least";
  }
  EXPECT_GE(models.size(), 10u);
  EXPECT_EQ(tiers.size(), 5u);
}

// The power weights are all in use, and the cars' shown power rises with their tier.
TEST_F(ShippedCatalogue, ShownPowerRisesWithTheTierOfTheFreeCar) {
  game::GameConfig& config = game::GameConfig::Instance();
  EXPECT_GT(config.engineEffectPercentage, 0);
  EXPECT_GT(config.turboEffectPercentage, 0);
  EXPECT_GT(config.intakeEffectPercentage, 0);
  EXPECT_GT(config.weightEffectPercentage, 0);
  float previous = 0;
  // The first index without a record ends the loop. The power compared is that of the first car
  // listed, so the order of a level's cars matters; equal power in successive levels passes.
  for (int index = 0; const game::LevelGenerationData* level = catalogue->GetLevelGenerationData(index); ++index) {
    float power = level->selectableCarsInLevel.front().CalculatePower();
    EXPECT_GE(power, previous) << level->file;
    previous = power;
  }
}

}  // namespace
