// The end screen, the leaderboard and the showroom in the booted game, from the shipped scene and content.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/state/GameConfig.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "game/ui/EndMenuView.h"
#include "game/ui/HighscoreTable.h"
#include "game/ui/ShowroomManager.h"
#include "game/ui/ShowroomObject.h"
#include "game/ui/ShowroomView.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/WorldText.h"
#include "support/TestWorld.h"

namespace game::test {
namespace {

// Errors about this folder's objects: the scene's references, templates and widgets must all be found.
std::vector<std::string> OwnErrors() {
  std::vector<std::string> out;
  for (const std::string& e : TestWorld::Errors())
    for (const char* what : {"EndMenu", "Highscore", "Showroom", "MoneyIcon", "HighScoreEntry", "Main.scene"})
      if (e.find(what) != std::string::npos) {
        out.push_back(e);
        break;
      }
  return out;
}

TEST(BootedScreens, TheShowroomRowIsBuiltAtStartUpAndHandedToTheBrowser) {
  // Past the tutorial, whose first overview would show the first stands at once.
  TestWorld world{test::TestWorldOptions{.playerData = R"({"tutorialCompleted":true})"}};
  ASSERT_TRUE(world.loaded);
  world.Step();
  auto* manager = world.Get<ShowroomManager>();
  auto* browser = world.Get<ShowroomView>();
  ASSERT_TRUE(manager && browser);
  // The shipped catalogue, read as it is written.
  nlohmann::json cars;
  std::ifstream(std::string(GD_SOURCE_DIR) + "/assets/Resources/Data/CarDatas/RaceCars.json") >> cars;
  const nlohmann::json& models = cars["RaceCarTemplates"];
  const std::vector<ShowroomObject*>& stands = manager->showroomObjects();
  ASSERT_GT(models.size(), 1u);
  ASSERT_EQ(stands.size(), models.size());
  EXPECT_EQ(browser->showroomObjects(), stands);
  EXPECT_EQ(browser->currentCar, 0);
  EXPECT_EQ(manager->holder()->gameObject()->name(), "ShowroomHolder");
  for (std::size_t i = 0; i < stands.size(); ++i) {
    SCOPED_TRACE(i);
    ShowroomObject* stand = stands[i];
    EXPECT_EQ(stand->ID(), static_cast<int>(i));
    EXPECT_FALSE(stand->IsActive());
    EXPECT_EQ(stand->transform()->parent(), manager->holder());
    EXPECT_EQ(stand->transform()->position(), (gd::Vector3{408.0f + 8.0f * static_cast<float>(i), 0, 0}));
    const std::string name = models[i]["name"].get<std::string>();
    EXPECT_EQ(stand->carTemplate().name, name);
    ASSERT_NE(stand->carTemplate().spawnedCar, nullptr);
    EXPECT_EQ(stand->carTemplate().spawnedCar->transform().parent(), &stand->carParent->transform());
    ASSERT_NE(stand->showroomRotator, nullptr);
    EXPECT_EQ(stand->transform()->Find("NameText")->gameObject()->GetComponent<gd::WorldText>()->text, name);
  }
  EXPECT_EQ(OwnErrors(), std::vector<std::string>{});
}

// Each stand shows the power and the price of its car where a level first offers it: the first level's free car,
// cars for keys (a model no level uses shows neither).
TEST(BootedScreens, TheStandsShowTheirCarsPowerAndPrice) {
  TestWorld world{test::TestWorldOptions{.playerData = R"({"tutorialCompleted":true})"}};
  world.Step();
  int free = 0, forKeys = 0;
  for (ShowroomObject* stand : world.Get<ShowroomManager>()->showroomObjects()) {
    const std::string& offer = stand->transform()->Find("OfferText")->gameObject()->GetComponent<gd::WorldText>()->text;
    SCOPED_TRACE(stand->carTemplate().name + ": " + offer);
    if (offer.empty()) continue;
    ASSERT_EQ(offer.rfind("POWER ", 0), 0u);
    EXPECT_GT(std::stoi(offer.substr(6)), 0);
    free += offer.find("FREE") != std::string::npos;
    forKeys += offer.find(" KEYS") != std::string::npos;
  }
  EXPECT_GE(free, 1);
  EXPECT_GE(forKeys, 1);
}

TEST(BootedScreens, TheBrowsersButtonsBrowseTheStandsOnceItIsIn) {
  TestWorld world;
  world.Step();
  auto* browser = world.Get<ShowroomView>();
  ASSERT_TRUE(world.ClickButton("ShowroomButton"));
  browser->In();
  world.RunFor(0.6);
  EXPECT_FALSE(world.ClickButton("PrevButton"));  // at the first stand
  ASSERT_TRUE(world.ClickButton("NextButton"));   // from the overview to the first stand
  EXPECT_EQ(browser->currentCar, 0);
  ASSERT_TRUE(world.ClickButton("NextButton"));
  ASSERT_TRUE(world.ClickButton("NextButton"));
  EXPECT_EQ(browser->currentCar, 2);
  ASSERT_TRUE(world.ClickButton("PrevButton"));
  EXPECT_EQ(browser->currentCar, 1);
  world.RunFor(1.1);
  EXPECT_TRUE(browser->gameObject()->activeSelf());
  browser->Out();
  world.RunFor(0.6);
  EXPECT_FALSE(browser->gameObject()->activeSelf());
  EXPECT_EQ(OwnErrors(), std::vector<std::string>{});
}

TEST(BootedScreens, TheBoardIsMadeOnTheFirstFrameFromTheSavedScore) {
  TestWorldOptions options;
  options.playerData = R"({"score":1000})";
  TestWorld world(options);
  HighscoreTable* board = HighscoreTable::Instance();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->entries().empty());  // not before the first frame
  world.Step();
  const int count = GameConfig::Instance().leaderboardEntryCount;
  ASSERT_EQ(static_cast<int>(board->entries().size()), count);
  EXPECT_EQ(static_cast<int>(board->rows().size()), count);
  EXPECT_FALSE(board->IsShown());
  for (std::size_t i = 1; i < board->entries().size(); ++i) {
    EXPECT_GE(board->entries()[i].score, 500);
    EXPECT_LT(board->entries()[i].score, 2000);
  }
  EXPECT_EQ(OwnErrors(), std::vector<std::string>{});
}

class EndScreenFlow : public ::testing::TestWithParam<bool> {};

// The screen after a race, the claim, the burst, the cover and the next level or the replay.
TEST_P(EndScreenFlow, ClaimPlaysTheTransitionAndEndsInTheNextLevelOrTheReplay) {
  const bool won = GetParam();
  TestWorld world;
  world.Step();
  world.RunFor(3);
  auto* screen = world.Get<EndMenuView>();
  HighscoreTable* board = HighscoreTable::Instance();
  ASSERT_TRUE(screen && board);
  const int level = PlayerData::Instance().levelIndex;

  LevelData::Instance().IsLevelCompleted = won;
  screen->In();
  board->StartOrdering();
  board->Activate();
  auto names = [](const std::vector<gd::RectTransform*>& items) {
    std::vector<std::string> out;
    for (gd::RectTransform* item : items) out.push_back(item->gameObject()->name());
    return out;
  };
  ASSERT_EQ(names(screen->successItems), (std::vector<std::string>{"SuccessTitle", "ClaimLabel"}));
  ASSERT_EQ(names(screen->failedItems), (std::vector<std::string>{"FailedTitle", "RetryLabel"}));
  for (gd::RectTransform* item : screen->successItems) EXPECT_EQ(item->gameObject()->activeSelf(), won);
  for (gd::RectTransform* item : screen->failedItems) EXPECT_EQ(item->gameObject()->activeSelf(), !won);
  ASSERT_NE(screen->cover, nullptr);
  gd::GameObject* cover = screen->cover->gameObject();
  EXPECT_EQ(screen->IdleMoneyIcons(), 30u);

  ASSERT_TRUE(world.ClickButton("ClaimButton"));
  EXPECT_FALSE(world.ClickButton("ClaimButton"));  // one claim
  EXPECT_TRUE(world.Logged("Playing Money Collect Effect"));
  EXPECT_EQ(screen->IdleMoneyIcons(), 10u);
  world.RunFor(1.4);
  EXPECT_EQ(screen->IdleMoneyIcons(), 30u);

  world.RunFor(0.7);  // 2.1 s: the next level or the replay has begun
  EXPECT_EQ(PlayerData::Instance().levelIndex, won ? level + 1 : level);
  EXPECT_TRUE(cover->activeSelf());
  EXPECT_FALSE(board->IsShown());
  world.RunFor(1.0);  // 3.1 s: the cover is gone and waits at y 400
  EXPECT_FALSE(cover->activeSelf());
  EXPECT_FALSE(screen->shown());
  world.RunFor(0.1);
  EXPECT_FLOAT_EQ(screen->cover->anchoredPosition.y, 400);

  screen->In();  // the next end screen takes a claim again
  EXPECT_TRUE(world.ClickButton("ClaimButton"));
  EXPECT_EQ(OwnErrors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(WonAndLost, EndScreenFlow, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Won" : "Lost"; });

}  // namespace
}  // namespace game::test
