/*
 * Loads the game's configuration from small fixture folders and checks the values, the reported
 * errors and the fallback to defaults. LoadFrom makes a folder the current resource store and then
 * asks for GameConfig::Instance(), whose first call does the loading; later calls return the same
 * object. A test that needs a second load therefore has to reset the statics first. The choice of
 * difficulty by level index needs no loaded config.
 */
#include <algorithm>
#include <string>

#include "StateFixture.h"
#include "game/state/GameConfig.h"
#include "platform/render/RenderQuality.h"
#include "platform/resources/Resources.h"

namespace game::test {
namespace {

const std::string kFixtures = GD_SOURCE_DIR "/tests/game/state/fixtures/";

class GameConfigTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    gd::RenderQuality::Instance().Reset();
  }
  void TearDown() override {
    // The current store is a pointer to this fixture's member, so it is withdrawn before the
    // member is destroyed.
    gd::Resources::SetCurrent(nullptr);
    StateTest::TearDown();
  }
  // Loads the configuration from one fixture asset folder.
  GameConfig& LoadFrom(const std::string& folder) {
    // The member is filled before it is made current, and both come before Instance(), since a
    // load that ran earlier would not see this folder.
    resources = gd::Resources(kFixtures + folder);
    gd::Resources::SetCurrent(&resources);
    return GameConfig::Instance();
  }
  static std::string ConfigFile(const std::string& folder) { return kFixtures + folder + "/Resources/Config.json"; }

  gd::Resources resources;
};

TEST_F(GameConfigTest, LoadsEveryFieldOnceFromTheConfigAsset) {
  // The fixture's numbers differ from the defaults wherever the tests below state one, such as 21
  // against 20 for vibrationShort, so a field that was skipped would show up.
  GameConfig& c = LoadFrom("config_good");
  EXPECT_EQ(gd::Log::Count(gd::LogLevel::Error), 0u);
  EXPECT_FALSE(c.UseVibration());
  EXPECT_EQ(c.vibrationShort, 21);
  EXPECT_EQ(c.vibrationMiddle, 31);
  EXPECT_EQ(c.vibrationLong, 51);
  EXPECT_EQ(c.vibrationMaxi, 101);
  EXPECT_EQ(c.vibrationUltra, 201);
  EXPECT_FLOAT_EQ(c.characterForwardSpeed, 9.5f);
  EXPECT_FLOAT_EQ(c.characterSwipeSpeed, 42);
  EXPECT_FLOAT_EQ(c.characterCircularSpeed, 4.5f);
  EXPECT_EQ(c.currentCharacterModel, 1);
  EXPECT_FLOAT_EQ(c.levelDifficultyMultiplier, 2.5f);
  EXPECT_FLOAT_EQ(c.levelLengthMultiplier, 12);
  EXPECT_FLOAT_EQ(c.defaultNodeDistance, 6);
  EXPECT_FLOAT_EQ(c.engineEffectPercentage, 0.4f);
  EXPECT_FLOAT_EQ(c.turboEffectPercentage, 0.2f);
  EXPECT_FLOAT_EQ(c.intakeEffectPercentage, 0.15f);
  EXPECT_FLOAT_EQ(c.weightEffectPercentage, 0.25f);
  EXPECT_FLOAT_EQ(c.tyreEffectPercentage, 0.05f);
  EXPECT_FLOAT_EQ(c.carSelectorTriggerDuration, 3);
  EXPECT_EQ(c.collectibleValue, 150);
  EXPECT_EQ(c.leaderboardEntryCount, 7);
  EXPECT_EQ(c.AdMediationSdkKey(), "test-key");
  EXPECT_EQ(c.pipelineAssets, (std::vector<int>{0, 1, 2, 3, 4}));  // names and indices of the engine's levels
  ASSERT_EQ(c.BrandImagesList.size(), 2u);
  EXPECT_EQ(c.BrandImagesList[0].Brand, PieceBrand::BMW);
  EXPECT_EQ(c.BrandImagesList[0].Logo, "Logos/BMW");
  EXPECT_EQ(c.BrandImagesList[1].Brand, PieceBrand::VESPA);

  // Loaded once: a remote value written into it stays, even if the store's cache is dropped.
  c.collectibleValue = 999;
  resources.ClearCache();
  EXPECT_EQ(&GameConfig::Instance(), &c);
  EXPECT_EQ(GameConfig::Instance().collectibleValue, 999);
}

TEST_F(GameConfigTest, BadFieldsAreReportedWithFileAndFieldAndKeepTheirDefaults) {
  GameConfig& c = LoadFrom("config_bad");
  const std::string file = ConfigFile("config_bad");
  std::vector<std::string> errors = LinesAt(gd::LogLevel::Error);
  // Matches the start of a message: rfind with position 0 can only find the text at index 0, so a
  // field named later in a line does not count. For vibrationMiddle the start is the file path
  // followed by ": $.vibrationMiddle: ".
  auto reported = [&](const std::string& field) {
    for (const std::string& e : errors)
      if (e.rfind(file + ": $." + field + ": ", 0) == 0) return true;
    return false;
  };
  for (const char* field : {"useVibration", "vibrationMiddle", "characterForwardSpeed", "characterCircularSpeed",
                            "pipelineAssets[1]", "pipelineAssets[2]", "BrandImagesList[0].Brand"}) {
    EXPECT_TRUE(reported(field)) << field;
  }
  // Seven messages for the seven names above, so no good field is reported. The two bad elements
  // of pipelineAssets get one message apiece: reading goes on past the first.
  EXPECT_EQ(errors.size(), 7u);
  EXPECT_NE(std::find(errors.begin(), errors.end(), file + ": $.characterCircularSpeed: is missing"), errors.end());

  // The bad and missing ones keep the defaults; the good ones are read.
  EXPECT_TRUE(c.UseVibration());
  EXPECT_EQ(c.vibrationMiddle, 30);
  EXPECT_FLOAT_EQ(c.characterForwardSpeed, 8);
  EXPECT_FLOAT_EQ(c.characterCircularSpeed, 4);
  // A list is taken whole or not at all: the errors name elements 1 and 2, yet element 0 is
  // dropped too.
  EXPECT_TRUE(c.pipelineAssets.empty());
  EXPECT_TRUE(c.BrandImagesList.empty());
  EXPECT_EQ(c.vibrationShort, 22);
  EXPECT_FLOAT_EQ(c.characterSwipeSpeed, 44);
  EXPECT_EQ(c.collectibleValue, 175);
}

TEST_F(GameConfigTest, AnUnreadableOrMissingAssetGivesTheDefaultsWithAnError) {
  for (const char* folder : {"config_syntax", "no_such_folder"}) {
    SCOPED_TRACE(folder);
    // Without this the second folder would get the config already loaded from the first.
    ResetStatics();
    gd::Log::Clear();
    GameConfig& c = LoadFrom(folder);
    std::vector<std::string> errors = LinesAt(gd::LogLevel::Error);
    // The cause is logged first and the message about the "Config" asset last, hence two errors at
    // least and the look at back().
    ASSERT_GE(errors.size(), 2u);
    EXPECT_NE(errors.back().find("\"Config\""), std::string::npos) << errors.back();
    EXPECT_TRUE(c.UseVibration());
    EXPECT_EQ(c.vibrationShort, 20);
    EXPECT_EQ(c.vibrationMiddle, 30);
    EXPECT_EQ(c.vibrationLong, 50);
    EXPECT_EQ(c.vibrationMaxi, 100);
    EXPECT_EQ(c.vibrationUltra, 200);
    EXPECT_FLOAT_EQ(c.characterForwardSpeed, 8);
    EXPECT_FLOAT_EQ(c.characterSwipeSpeed, 7.5f);  // the shipped value: a missing asset steers the same
    EXPECT_FLOAT_EQ(c.characterCircularSpeed, 4);
    EXPECT_EQ(c.currentCharacterModel, 0);
    EXPECT_FLOAT_EQ(c.levelDifficultyMultiplier, 1.5f);
    EXPECT_FLOAT_EQ(c.levelLengthMultiplier, 10);
    EXPECT_FLOAT_EQ(c.defaultNodeDistance, 5);
    EXPECT_FLOAT_EQ(c.carSelectorTriggerDuration, 5);
    EXPECT_EQ(c.collectibleValue, 200);
  }
  // The syntax error names the file with its line.
  ResetStatics();
  gd::Log::Clear();
  LoadFrom("config_syntax");
  EXPECT_NE(LinesAt(gd::LogLevel::Error).at(0).find("Config.json"), std::string::npos);
  EXPECT_NE(LinesAt(gd::LogLevel::Error).at(0).find("line 4"), std::string::npos) << LinesAt(gd::LogLevel::Error)[0];
}

TEST_F(GameConfigTest, ASecondAssetDoesNotReplaceTheFirst) {
  GameConfig& first = LoadFrom("config_good");
  auto second = std::make_unique<GameConfig>();
  second->collectibleValue = 1;
  // The refused object holds 1 and the loaded one 150, so the last check tells which of them is in
  // use.
  EXPECT_FALSE(GameConfig::Register(std::move(second)));
  EXPECT_TRUE(Logged(gd::LogLevel::Error,
                     "ScriptableSingleton already exists. Did you query the singleton in a "
                     "constructor?"));
  EXPECT_EQ(&GameConfig::Instance(), &first);
  EXPECT_EQ(GameConfig::Instance().collectibleValue, 150);
}

TEST_F(GameConfigTest, PathAttributeAndInit) {
  EXPECT_EQ(GameConfig::GetAttribute().folderName, "Resources");
  EXPECT_EQ(GameConfig::GetAttribute().fileName, "Config");
  LoadFrom("config_good").Init();
  EXPECT_TRUE(Logged(gd::LogLevel::Message, "GameConfig Initialized!"));
}

TEST_F(GameConfigTest, LevelLengthAndDifficultyByIndex) {
  struct Case {
    int index;
    LevelDifficulty difficulty;
  };
  // Indices below 5 are easy, negative ones included, 5 to 9 are medium and 10 upward is hard. The
  // cases sit on both sides of each border: 4 and 5, 9 and 10.
  for (Case c : {Case{-3, LevelDifficulty::EASY}, Case{0, LevelDifficulty::EASY}, Case{4, LevelDifficulty::EASY},
                 Case{5, LevelDifficulty::MEDIUM}, Case{9, LevelDifficulty::MEDIUM}, Case{10, LevelDifficulty::HARD},
                 Case{1000, LevelDifficulty::HARD}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(GameConfig::GetLevelDifficulty(c.index), c.difficulty);
    EXPECT_EQ(GameConfig::GetLevelLength(c.index), LevelLength::SHORT);
  }
  // The enumerator's number is a value of its own, not the index where the band starts, which is
  // 5.
  EXPECT_EQ(static_cast<int>(LevelDifficulty::MEDIUM), 10);
}

}  // namespace
}  // namespace game::test
