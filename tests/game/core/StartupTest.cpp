// Start-up and composition of the real game: the installer's bindings, the injections, the start-up sequence and
// the stored render quality.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/CallTrace.h"
#include "game/core/GameInstaller.h"
#include "game/core/GameManager.h"
#include "game/level/AssetManager.h"
#include "game/level/LevelGenerator.h"
#include "game/services/RemoteConfigManager.h"
#include "game/state/GameConfig.h"
#include "platform/render/RenderQuality.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;
using test::TestWorld;
using test::TestWorldOptions;

// The calls recorded from `first` on, up to and including `last`.
Strings TraceBetween(const std::string& first, const std::string& last) {
  const Strings& calls = CallTrace::Calls();
  Strings out;
  // `in` is set at the first occurrence of `first` and stays set, so an earlier `last` is ignored.
  // With the calls A, B, C, B, the trace from B to C is B, C. If `first` never occurs the result
  // is empty; if `last` never follows, the result runs to the end of the record.
  bool in = false;
  for (const std::string& c : calls) {
    in = in || c == first;
    if (in) out.push_back(c);
    // Tested after the push, so `last` is part of the result; the same name for both arguments
    // gives a single entry.
    if (in && c == last) break;
  }
  return out;
}

TEST(Startup, BindingsReadTheConfigurationFirstAndCreateOneOfEachService) {
  TestWorldOptions options;
  // Leaves the composition to the explicit Compose() below, so the state between loading and
  // binding can be checked and the bindings traced from their first call.
  options.compose = false;
  TestWorld world(options);
  ASSERT_TRUE(world.loaded);
  EXPECT_FALSE(GameConfig::IsLoaded()) << "loading the scene must not read the configuration yet";

  CallTrace::Start();
  world.Compose();

  // The lists are compared whole, so a traced call added, dropped or moved inside the span fails
  // the test. `GameConfig.Instance` has to come before the first service is constructed.
  EXPECT_EQ(TraceBetween("GameInstaller.InstallBindings", "Bind AssetManager"),
            (Strings{"GameInstaller.InstallBindings", "GameConfig.Instance", "RemoteConfigManager()",
                     "Bind RemoteConfigManager", "Bind CharacterBase", "Bind LevelPoolManager", "Bind LevelGenerator",
                     "Bind PlayerView", "Bind MenuManager", "Bind ShowroomManager", "Bind BenchmarkManager",
                     "Bind AssetManager"}));
  EXPECT_EQ(TraceBetween("LevelPoolManager.OnInitialize", "GameManager.OnInitialize"),
            (Strings{"LevelPoolManager.OnInitialize", "ShowroomManager.OnInitialize", "LevelGenerator.OnInitialize",
                     "PlayerView.OnInitialize", "MenuManager.OnInitialize", "GameManager.OnInitialize"}));

  // Both services exist, one each, before GameManager has had a frame.
  DiContainer& container = world.boot().installer()->container();
  EXPECT_EQ(RemoteConfigManager::ConstructedCount(), 1);
  // The container and the static access must lead to the same object, whichever way a caller
  // takes.
  EXPECT_EQ(container.Resolve<RemoteConfigManager>(), &RemoteConfigManager::Instance());
  ASSERT_NE(container.Resolve<AssetManager>(), nullptr);
  EXPECT_FALSE(container.Resolve<AssetManager>()->levelGenerationDatas().empty());
  EXPECT_EQ(container.Resolve<CharacterBase>(), world.Character());
  EXPECT_FALSE(world.Get<GameManager>()->started());

  // A second composition changes nothing.
  world.boot().installer()->InstallBindings();
  EXPECT_EQ(RemoteConfigManager::ConstructedCount(), 1);
  // Nine is the number of `Bind` lines in the trace above; binding again must not add entries.
  EXPECT_EQ(container.Bindings().size(), 9u);
}

TEST(Startup, FirstFrameRunsTheStartUpStepsInOrder) {
  TestWorld world;
  ASSERT_TRUE(world.loaded);
  // Subscribed before the character exists as a channel owner: the channel made now is the one Init keeps.
  world.Events().SubscribeEvent(CharacterEventType::ON_LEVEL_GENERATED,
                                [] { CallTrace::Record("ON_LEVEL_GENERATED"); });
  CallTrace::Start();
  world.Step();

  // `ON_LEVEL_GENERATED` is written by the subscriber above. Its place in the list shows that the
  // event is raised before the menu and the showroom are initialised.
  EXPECT_EQ(TraceBetween("GameManager.Start", "ShowroomManager.Init"),
            (Strings{"GameManager.Start", "GameManager.InitSDKs", "PlayerData.UpdateLastOnlineDate",
                     "CharacterBase.Init", "PlayerView.Init", "LevelGenerator.Init", "ON_LEVEL_GENERATED",
                     "MenuManager.Init", "ShowroomManager.Init"}));
  EXPECT_EQ(world.engine().time().targetFrameRate, 300);

  // The outside SDKs start, in order, before the game objects (the character's Init logs the configuration).
  int social = TestWorld::LineIndex("Social SDK initialized: true");
  int ads = TestWorld::LineIndex("Ad mediation: started");
  int analytics = TestWorld::LineIndex("Game analytics: started");
  int character = TestWorld::LineIndex("GameConfig Initialized!");
  // With `social` at 0 or above, the chained comparisons force each later index above it, so a
  // line reported with a negative index fails as well.
  ASSERT_GE(social, 0);
  EXPECT_LT(social, ads);
  EXPECT_LT(ads, analytics);
  EXPECT_LT(analytics, character);
  EXPECT_TRUE(world.Get<GameManager>()->adMediation().IsInitialized());
  EXPECT_EQ(world.Get<GameManager>()->adMediation().sdkKey(), GameConfig::Instance().AdMediationSdkKey());

  EXPECT_TRUE(world.boot().levelGenerator()->CurrentLevel().has_value());
  EXPECT_EQ(TestWorld::Errors(), Strings{});
}

TEST(Startup, StoredRenderQualityIsAppliedOnlyOnceMeasured) {
  struct Case {
    const char* playerData;  // empty: a first start
    int pipelineIndex;       // the pipelineAssets entry expected current; -1: the engine's start level
    bool error;
  };
  const Case cases[] = {
      {"", -1, false},
      {R"({"isPerformanceMeasured":false,"renderPipelineIndex":1})", -1, false},
      {R"({"isPerformanceMeasured":true,"renderPipelineIndex":1})", 1, false},
      {R"({"isPerformanceMeasured":true,"renderPipelineIndex":0})", 0, false},
      {R"({"isPerformanceMeasured":true,"renderPipelineIndex":99})", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playerData);
    TestWorldOptions options;
    options.playerData = c.playerData;
    TestWorld world(options);
    ASSERT_TRUE(world.loaded);
    // Read after loading but before the frame, because the frame is what may apply a stored level.
    int engineStart = gd::RenderQuality::Instance().currentIndex();
    world.Step();
    const std::vector<int>& assets = GameConfig::Instance().pipelineAssets;
    ASSERT_GE(assets.size(), 2u);
    ASSERT_NE(assets[1], engineStart) << "the content's level 1 must differ from the start level to tell them apart";
    // The stored number is a position in `pipelineAssets`, not a quality level itself: a stored 1
    // expects the level held in `assets[1]`. An unmeasured start and the out-of-range 99 both
    // expect the start level.
    int expected = c.pipelineIndex < 0 ? engineStart : assets[static_cast<std::size_t>(c.pipelineIndex)];
    EXPECT_EQ(gd::RenderQuality::Instance().currentIndex(), expected);
    // An index stored without a measurement is passed over silently; only the out-of-range 99 has
    // to log an error.
    EXPECT_EQ(!TestWorld::Errors().empty(), c.error);
  }
}

}  // namespace
}  // namespace game
