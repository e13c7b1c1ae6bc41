// The asset catalogue: what it loads from each folder, in which order, and its look-ups.
#include <gtest/gtest.h>

#include "LevelTestSupport.h"
#include "game/level/AssetManager.h"
#include "game/level/CarData.h"

namespace game::test {
namespace {

// Builds an AssetManager over a folder of fixture assets and checks what its look-ups hand back:
// pointers to loaded templates, records and paints, or null when nothing matches. The manager has
// to be built inside the test body, after LevelTest has reset the statics and tied TestSpinner to
// TYPE_B, because the obstacle look-up depends on that kind. The last tests need no store: they
// fill a CarData by hand and watch GenerateInfos number its models.
class CatalogueTest : public LevelTest {};

TEST_F(CatalogueTest, LoadsEveryFolderWithoutErrors) {
  AssetManager assets(resources);
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(assets.errors().empty()) << assets.errors().messages.front();
  EXPECT_EQ(assets.levelGenerationDatas().size(), 3u);
  ASSERT_NE(assets.GetGate(), nullptr);
  EXPECT_EQ(assets.GetGate()->name(), "PartGate");
  ASSERT_NE(assets.GetShowroomObject(), nullptr);
  EXPECT_EQ(assets.GetShowroomObject()->name(), "Stand");
}

TEST_F(CatalogueTest, TemplatesAreFoundByTheKindOfTheirRootComponent) {
  AssetManager assets(resources);
  struct Case {
    const gd::Prefab* found;
    const char* name;
  } cases[] = {
      {assets.GetPlatform(PlatformType::CLASSIC), "Classic"},
      {assets.GetPlatform(PlatformType::FINISH), "Finish"},
      {assets.GetPlatform(PlatformType::RESULT), "Result"},
      {assets.GetCollectible(CollectibleType::NUTRITIVE), "Money"},
      {assets.GetCollectible(CollectibleType::REDUCTIVE), "Minus"},
      {assets.GetCollectible(CollectibleType::KEY), "Key"},
      {assets.GetObstacle(ObstacleType::TYPE_B), "Spinner"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.found, nullptr) << c.name;
    EXPECT_EQ(c.found->name(), c.name);
  }
  // The only obstacle kind registered here is TYPE_B, so asking for TYPE_A must give null rather
  // than the nearest obstacle.
  EXPECT_EQ(assets.GetObstacle(ObstacleType::TYPE_A), nullptr);
}

TEST_F(CatalogueTest, OnlyTheFirstTemplateOfAKindInFolderOrderIsHandedOut) {
  // "Classic" and "ClassicWide" are both classic platforms; the folder yields "Classic" first.
  AssetManager assets(resources);
  // Asking repeatedly shows that the choice is fixed, neither random nor rotating among the
  // matching templates.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(assets.GetPlatform(PlatformType::CLASSIC)->name(), "Classic");
}

TEST_F(CatalogueTest, LevelRecordsAreLookedUpByTheirIndex) {
  AssetManager assets(resources);
  ASSERT_NE(assets.GetLevelGenerationData(2), nullptr);
  EXPECT_EQ(assets.GetLevelGenerationData(2)->index, 2);
  EXPECT_EQ(assets.GetLevelGenerationData(0)->lenght, 3);
  // One past the last record and a negative index both give null; the index is neither clamped nor
  // wrapped.
  EXPECT_EQ(assets.GetLevelGenerationData(3), nullptr);
  EXPECT_EQ(assets.GetLevelGenerationData(-1), nullptr);
}

TEST_F(CatalogueTest, RandomRecordComesFromAllRecords) {
  AssetManager assets(resources);
  bool seen[3] = {};
  // With an even draw, the chance that 60 picks miss one of three records is about 3 * (2/3)^60,
  // below one in a billion.
  for (int i = 0; i < 60; ++i) {
    const LevelGenerationData* pick = assets.GetRandomLevelGenerationData();
    ASSERT_NE(pick, nullptr);
    seen[pick->index] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(CatalogueTest, CarModelsComeFromTheFirstCarCatalogueOnly) {
  AssetManager assets(resources);
  ASSERT_NE(assets.GetCarData(), nullptr);
  EXPECT_EQ(assets.raceCars(), &assets.GetCarData()->RaceCarTemplates);  // shared, not copied
  RaceCarTemplate* a1 = assets.GetRaceCarTemplate(TierType::A, 1);
  ASSERT_NE(a1, nullptr);
  EXPECT_EQ(a1->name, "CarA2");  // named after its template when the record gives no name
  EXPECT_EQ(a1->modelTemplate->name(), "CarA2");
  EXPECT_EQ(assets.GetRaceCarTemplate(TierType::B, 0)->name, "Blue Bolt");
  // Tier X is only in the second catalogue record, which is loaded but not used.
  EXPECT_EQ(assets.GetRaceCarTemplate(TierType::X, 0), nullptr);
  EXPECT_EQ(assets.GetRaceCarTemplate(TierType::A, 2), nullptr);
}

TEST_F(CatalogueTest, PaintIsMatchedByItsExactName) {
  AssetManager assets(resources);
  gd::Material* twelve = assets.GetCarColorVariant(12);
  ASSERT_NE(twelve, nullptr);
  EXPECT_EQ(twelve->name, "MAT_CarColorVariant_12");  // not "..._012", which the folder lists first
  EXPECT_EQ(twelve->color, gd::Color(0, 1, 0));
  EXPECT_EQ(assets.GetCarColorVariant(5)->name, "MAT_CarColorVariant_5");
  // The name ending in "_1" is a prefix of the one ending in "_12", so null here rules out
  // matching by prefix.
  EXPECT_EQ(assets.GetCarColorVariant(1), nullptr);
  // The paints are the shared materials renderers use.
  EXPECT_EQ(gd::MaterialLibrary::Instance().Find("MAT_CarColorVariant_12"), twelve);
}

TEST_F(CatalogueTest, AnEmptyStoreReportsTheMissingCarCatalogue) {
  gd::Resources empty(FixturePath("empty"));
  AssetManager assets(empty);
  EXPECT_EQ(assets.GetCarData(), nullptr);
  EXPECT_EQ(assets.GetRaceCarTemplate(TierType::A, 0), nullptr);
  // With no records there is nothing to draw from, and the random pick must answer null instead of
  // indexing an empty list.
  EXPECT_EQ(assets.GetRandomLevelGenerationData(), nullptr);
  EXPECT_TRUE(LoggedError("Data/CarDatas/"));
}

// The number restarts whenever the tier differs from the previous car's, so A, A, B, A gives 0, 1,
// 0, 0. Ids are therefore distinct within a tier only while its cars stand together. The preset 99
// shows that old ids are overwritten.
TEST(CarDataTest, GenerateInfosNumbersModelsWithinEachRunOfATier) {
  CarData data;
  for (TierType tier : {TierType::A, TierType::A, TierType::B, TierType::A, TierType::S, TierType::S})
    data.RaceCarTemplates.push_back({tier, 99, "old", nullptr, nullptr});
  data.GenerateInfos();
  std::vector<int> ids;
  for (const RaceCarTemplate& car : data.RaceCarTemplates) ids.push_back(car.id);
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 0, 0, 0, 1}));
}

TEST(CarDataTest, GenerateInfosStartsAtZeroWhateverTheFirstTier) {
  CarData data;
  // The first car has no predecessor to compare with and must still get 0, whatever its tier.
  data.RaceCarTemplates.push_back({TierType::R, 5, "", nullptr, nullptr});
  data.RaceCarTemplates.push_back({TierType::R, 5, "", nullptr, nullptr});
  data.GenerateInfos();
  EXPECT_EQ(data.RaceCarTemplates[0].id, 0);
  EXPECT_EQ(data.RaceCarTemplates[1].id, 1);
}

}  // namespace
}  // namespace game::test
