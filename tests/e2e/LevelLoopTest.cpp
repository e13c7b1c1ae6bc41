// Three levels in a row in the booted game, from the start button to the claim: the first won, the second lost on
// purpose (no upshift), then replayed and won. At each moment of the menu flow the test checks which screens are up,
// and after each claim the saved player record and the leaderboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/base/CarEventType.h"
#include "game/core/PlayerCharacter.h"
#include "game/racing/Car.h"
#include "game/racing/CarBehaviourController.h"
#include "game/racing/CarSelectionMenu.h"
#include "game/racing/RaceMenuView.h"
#include "game/racing/ResultPlatformController.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "game/ui/ConstantMenuView.h"
#include "game/ui/EndMenuView.h"
#include "game/ui/HighscoreTable.h"
#include "game/ui/SplashView.h"
#include "game/ui/StartMenuView.h"
#include "game/ui/TutorialView.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using test::TestWorld;

// Shifts up as soon as the shift buttons allow it, nitrous with the last gear; or never, to lose.
struct Shifter : gd::Component {
  CarBehaviourController* motion = nullptr;
  bool shift = true;
  void Update() override {
    if (!shift || !motion) return;
    const int gears = static_cast<int>(motion->transmissionsTimesForManualShifting.size());
    if (gears == 0 || motion->CurrentGear() >= gears || !allowed) return;
    allowed = false;
    if (motion->CurrentGear() == gears - 1 && Car::OnNitrous) Car::OnNitrous();
    if (Car::OnGearUp) Car::OnGearUp();
  }
  bool allowed = false;
};

class LevelLoop : public ::testing::Test {
 protected:
  // A player who has done the tutorial and the benchmark, with money for every gate and keys for every car.
  LevelLoop()
      : world({.playerData =
                   R"({"tutorialCompleted":true,"isPerformanceMeasured":true,"money":100000,"keyCount":40})"}) {}

  double Now() const { return world.engine().time().time; }
  PlayerData& Player() const { return PlayerData::Instance(); }
  nlohmann::json Saved() const {
    return nlohmann::json::parse(world.boot().preferences().GetString(PlayerData::PLAYER_PREFS_KEY, "{}"));
  }

  template <class T>
  T* View() const {
    return world.Get<T>();
  }
  bool Active(const char* path) const {
    gd::GameObject* o = world.Find(path);
    return o && o->activeInHierarchy();
  }
  ConstantMenuView* Hud() const { return View<ConstantMenuView>(); }
  gd::RectTransform* Panel() const { return Hud()->powerPanel; }

  LevelPhase Phase() const { return world.Character()->Phase(); }

  // Every listener after the character's hears the phase its event began; a finish or restart has moved on to the
  // next level's start screen by then, as the generation runs inside it.
  void Subscribe() {
    CharacterEventManager& events = world.Events();
    const auto expect = [this](LevelPhase phase) { EXPECT_EQ(LevelPhaseName(Phase()), LevelPhaseName(phase)); };
    for (auto [type, phase] : {std::pair{CharacterEventType::ON_START, LevelPhase::RUN},
                               {CharacterEventType::ON_LEVEL_END, LevelPhase::PLATFORM},
                               {CharacterEventType::ON_RACE, LevelPhase::RACE},
                               {CharacterEventType::ON_FINISH_SCREEN, LevelPhase::FINISH_SCREEN},
                               {CharacterEventType::ON_FINISH, LevelPhase::START_SCREEN},
                               {CharacterEventType::ON_RESTART, LevelPhase::START_SCREEN}})
      events.SubscribeEvent(type, [expect, phase] { expect(phase); });
    events.SubscribeEvent(CharacterEventType::ON_START, [this] { starts.push_back(Now()); });
    events.SubscribeEvent(CharacterEventType::ON_LEVEL_END, [this] { levelEnds.push_back(Now()); });
    events.SubscribeEvent(CharacterEventType::ON_RACE, [this] {
      races.push_back(Now());
      // The menus ran before this listener: the controls are in and count down from 3.
      EXPECT_TRUE(View<RaceMenuView>()->gameObject()->activeSelf());
      EXPECT_TRUE(Active("Canvas/RaceMenu/CountDownText"));
      EXPECT_EQ(world.Find("Canvas/RaceMenu/CountDownText")->GetComponent<gd::Text>()->text, "3");
    });
    events.SubscribeEvent(CharacterEventType::ON_FINISH_SCREEN, [this] { finishScreens.push_back(Now()); });
    events.SubscribeEvent(CharacterEventType::ON_FINISH, [this] { finishes.push_back(Now()); });
    events.SubscribeEvent(CharacterEventType::ON_RESTART, [this] { restarts.push_back(Now()); });
  }

  // [SECTION] one level

  // The start screen is up: press start, and run the track to its end (real running, centre lane).
  void Run(int level) {
    SCOPED_TRACE("run of level " + std::to_string(level));
    ASSERT_TRUE(View<StartMenuView>()->shown);
    EXPECT_EQ(Hud()->levelText->text, "Level " + std::to_string(level + 1));
    const std::size_t started = starts.size();
    ASSERT_TRUE(world.ClickButton("StartButton"));
    world.Step(3);
    EXPECT_EQ(starts.size(), started) << "ON_START comes 0.1 s after the button";
    EXPECT_TRUE(View<StartMenuView>()->shown);
    world.RunFor(0.1);
    ASSERT_EQ(starts.size(), started + 1);
    EXPECT_FALSE(View<StartMenuView>()->shown);
    EXPECT_FALSE(world.ClickButton("StartButton")) << "the start button takes no taps during the run";
    EXPECT_FALSE(View<CarSelectionMenu>()->gameObject()->activeSelf());

    const std::size_t ended = levelEnds.size();
    for (int i = 0; i < 180 * 10 && levelEnds.size() == ended; ++i) {
      world.RunFor(0.1);
      // The header follows the money, keys and power as they change.
      ASSERT_EQ(Hud()->moneyText->text, std::to_string(Player().money));
      ASSERT_EQ(Hud()->keyText->text, std::to_string(Player().keyCount));
      ASSERT_EQ(Hud()->powerText->text, "+" + std::to_string(LevelData::Instance().CollectedPower()) + "%");
    }
    ASSERT_EQ(levelEnds.size(), ended + 1) << "the runner reached the end of the track";
    EXPECT_GT(LevelData::Instance().LevelBalance(), 0) << "money was picked up on the way";
    EXPECT_GT(LevelData::Instance().CollectedPower(), 0) << "parts were bought on the way";
  }

  // Stands in the first ring until the car is chosen; the power banner comes and goes; the race starts 4 s later.
  void ChooseCarAndRace(bool win) {
    ResultPlatformController* platform = View<ResultPlatformController>();
    gd::Transform* ring = platform->transform()->Find("SelectionAreas/SelectionArea0/PurchaseArea/Ring");
    ASSERT_NE(ring, nullptr);
    world.Character()->transform()->SetPosition(ring->position());
    for (int i = 0; i < 600 && !LevelData::Instance().IsCarSelected; ++i) world.Step();
    ASSERT_TRUE(LevelData::Instance().IsCarSelected);
    EXPECT_EQ(LevelPhaseName(Phase()), LevelPhaseName(LevelPhase::CAR_CHOSEN));
    const double chosen = Now();
    EXPECT_TRUE(View<CarSelectionMenu>()->gameObject()->activeSelf()) << "the power equaliser is in";
    world.RunFor(0.6);
    EXPECT_LT(Panel()->anchoredPosition.y, -1000) << "the power panel went to the centre";
    world.RunFor(2.2 - (Now() - chosen) - 0.05);
    EXPECT_TRUE(View<CarSelectionMenu>()->gameObject()->activeSelf());
    world.RunFor(0.45);
    EXPECT_FALSE(View<CarSelectionMenu>()->gameObject()->activeSelf()) << "gone 2.4 s after the choice";
    EXPECT_LT(Panel()->anchoredPosition.y, -3000) << "the power panel is out of view";

    shifter = world.engine().scene().CreateObject("Shifter")->AddComponent<Shifter>();
    shifter->motion = platform->playerCar->gameObject()->GetComponent<CarBehaviourController>();
    shifter->shift = win;
    const std::size_t raced = races.size();
    world.RunFor(4 - (Now() - chosen) + 0.05);
    ASSERT_EQ(races.size(), raced + 1);
    EXPECT_NEAR(races.back() - chosen, 4, 0.05) << "the race starts 4 s after the choice";
    // The race controls take the shift hook over when they come in (at ON_RACE), so listen from the start signal.
    platform->playerCar->GetEventManager()->SubscribeEvent(CarEventType::ON_MANUAL_RACE, [this] {
      shifter->allowed = true;
      RaceMenuView::OnShifting.RemoveAll(this);
      RaceMenuView::OnShifting.Add(this, [this](bool available) {
        if (available) shifter->allowed = true;
      });
    });

    const std::size_t screens = finishScreens.size();
    for (int i = 0; i < 60 * 60 && finishScreens.size() == screens; ++i) world.Step();
    ASSERT_EQ(finishScreens.size(), screens + 1);
    RaceMenuView::OnShifting.RemoveAll(this);
    shifter->gameObject()->SetActive(false);
    EXPECT_EQ(LevelData::Instance().IsLevelCompleted, win);
  }

  // The end screen right after ON_FINISH_SCREEN: its items, the score, the leaderboard; then the claim.
  void EndScreenAndClaim(bool won, int scoreBefore) {
    SCOPED_TRACE(won ? "won level" : "lost level");
    EXPECT_FALSE(View<RaceMenuView>()->gameObject()->activeSelf());
    EndMenuView* end = View<EndMenuView>();
    ASSERT_TRUE(end->shown());
    EXPECT_EQ(Active("Canvas/EndMenu/SuccessTitle"), won);
    EXPECT_EQ(Active("Canvas/EndMenu/FailedTitle"), !won);
    const int gained = static_cast<int>(static_cast<float>(LevelData::Instance().LevelBalance()) * 0.25f);
    EXPECT_EQ(Player().score, scoreBefore + gained);
    EXPECT_TRUE(TestWorld::Logged("Updating User Score: " + std::to_string(Player().score)));

    HighscoreTable* board = HighscoreTable::Instance();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->IsShown());
    const std::vector<HighscoreEntry>& entries = board->entries();
    ASSERT_GT(entries.size(), 1u);
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](const HighscoreEntry& a, const HighscoreEntry& b) {
      return a.score > b.score;
    })) << "highest first";
    auto you = std::find_if(entries.begin(), entries.end(), [](const HighscoreEntry& e) { return e.isThisUser; });
    ASSERT_NE(you, entries.end());
    EXPECT_EQ(you->score, Player().score);
    const std::size_t rank = static_cast<std::size_t>(you - entries.begin());
    const HighscoreTableContent& row = board->rowContents()[rank];
    EXPECT_EQ(row.ScoreText->text, std::to_string(Player().score)) << "the player's row shows the new score";
    world.RunFor(1.1 + 2);  // the scroll starts 1 s later and takes 2 s
    const float hidden = static_cast<float>(entries.size()) * HighscoreTable::kEntryHeight - board->containerHeight();
    const float expected = hidden > 0 ? 1 - static_cast<float>(rank) * HighscoreTable::kEntryHeight / hidden : 1;
    EXPECT_NEAR(board->scrollRect()->verticalNormalizedPosition(), std::clamp(expected, 0.0f, 1.0f), 1e-4f)
        << "scrolled to the player's row, rank " << rank;

    // The claim.
    const std::size_t finished = finishes.size(), restarted = restarts.size();
    ASSERT_TRUE(world.ClickButton("ClaimButton"));
    EXPECT_FALSE(board->IsShown()) << "the leaderboard goes at once";
    EXPECT_FALSE(end->buttonsInteractable());
    EXPECT_FALSE(world.ClickButton("ClaimButton")) << "a second press does nothing";
    world.RunFor(1.95);
    EXPECT_EQ(finishes.size(), finished);
    EXPECT_EQ(restarts.size(), restarted);
    EXPECT_EQ(LevelPhaseName(Phase()), LevelPhaseName(LevelPhase::FINISH_SCREEN)) << "until the claim's event";
    world.RunFor(0.1);
    EXPECT_EQ(LevelPhaseName(Phase()), LevelPhaseName(LevelPhase::START_SCREEN));
    EXPECT_EQ(LevelPhaseName(world.Character()->EndedPhase()), LevelPhaseName(LevelPhase::FINISH_SCREEN));
    EXPECT_EQ(finishes.size(), finished + (won ? 1 : 0));
    EXPECT_EQ(restarts.size(), restarted + (won ? 0 : 1));
    // Next level or replay: the start screen is back, the rest is out, the power panel drops into the header.
    EXPECT_TRUE(View<StartMenuView>()->shown);
    EXPECT_FALSE(end->shown());
    EXPECT_FALSE(View<RaceMenuView>()->gameObject()->activeSelf());
    EXPECT_GT(Panel()->anchoredPosition.y, 0) << "dropping in from above";
    world.RunFor(1.5);
    EXPECT_EQ(Panel()->anchoredPosition, (gd::Vector2{0, 0}));
  }

  TestWorld world;
  Shifter* shifter = nullptr;
  std::vector<double> starts, levelEnds, races, finishScreens, finishes, restarts;
};

TEST_F(LevelLoop, WonLostAndReplayedLevelsFollowTheScreensAndSaveTheRecordAtEveryClaim) {
  ASSERT_TRUE(world.loaded);
  EXPECT_EQ(LevelPhaseName(world.Character()->Phase()), LevelPhaseName(LevelPhase::LOADING));
  world.Step();  // GameManager: the first level is generated
  EXPECT_EQ(LevelPhaseName(Phase()), LevelPhaseName(LevelPhase::START_SCREEN)) << "under the splash";
  Subscribe();
  const double generated = Now();
  EXPECT_TRUE(View<SplashView>()->IsActive()) << "the splash is over the start screen";
  EXPECT_TRUE(View<StartMenuView>()->shown);
  EXPECT_EQ(Hud()->levelText->text, "Level 1");
  EXPECT_EQ(Hud()->moneyText->text, "100000");
  EXPECT_FALSE(View<EndMenuView>()->shown());
  EXPECT_FALSE(View<TutorialView>()->shown()) << "no tutorial: it is done";
  EXPECT_FALSE(Active("Canvas/PlayerView")) << "developer overlays are off";
  EXPECT_FALSE(Active("Canvas/TechStats"));
  // Reported full 2 s after the generation, filled in 3 s, hidden 0.5 s later.
  world.RunFor(5.4 - (Now() - generated));
  EXPECT_TRUE(View<SplashView>()->IsActive());
  EXPECT_FLOAT_EQ(View<SplashView>()->fillImage->fillAmount, 1);
  world.RunFor(0.2);
  EXPECT_FALSE(View<SplashView>()->IsActive());

  // Level 1: won.
  Run(0);
  ChooseCarAndRace(true);
  int money = Player().money;
  EndScreenAndClaim(true, 0);
  nlohmann::json saved = Saved();
  EXPECT_EQ(saved["levelIndex"], 1);
  EXPECT_EQ(saved["money"], money + 5) << "the bonus on top of what was collected";
  EXPECT_EQ(saved["score"], Player().score);
  EXPECT_GT(Player().score, 0);
  EXPECT_EQ(saved["levelRetry"], 0);
  EXPECT_EQ(Player().levelIndex, 1);
  EXPECT_EQ(Hud()->levelText->text, "Level 2");
  EXPECT_EQ(Hud()->moneyText->text, std::to_string(money + 5));

  // Level 2: lost on purpose; the claim keeps what the level brought (the header's money and keys) and replays it.
  int score = Player().score;
  Run(1);
  ChooseCarAndRace(false);
  money = Player().money;
  EndScreenAndClaim(false, score);
  saved = Saved();
  EXPECT_EQ(saved["levelIndex"], 1);
  EXPECT_EQ(saved["money"], money) << "no bonus, but nothing collected is lost";
  EXPECT_EQ(saved["keyCount"], Player().keyCount);
  EXPECT_EQ(saved["score"], Player().score);
  EXPECT_EQ(Hud()->moneyText->text, std::to_string(money));
  EXPECT_EQ(Player().levelIndex, 1);
  EXPECT_EQ(Player().levelRetry, 1) << "counted in memory, saved with the next save";
  EXPECT_EQ(Hud()->levelText->text, "Level 2");

  // Level 2 again: won.
  score = Player().score;
  Run(1);
  ChooseCarAndRace(true);
  money = Player().money;
  EndScreenAndClaim(true, score);
  saved = Saved();
  EXPECT_EQ(saved["levelIndex"], 2);
  EXPECT_EQ(saved["money"], money + 5);
  EXPECT_EQ(saved["score"], Player().score);
  EXPECT_EQ(saved["levelRetry"], 1) << "the retry of this level, saved with the win";
  EXPECT_EQ(Player().levelRetry, 0) << "and reset by ON_FINISH";
  EXPECT_EQ(Hud()->levelText->text, "Level 3");

  EXPECT_EQ(finishes.size(), 2u);
  EXPECT_EQ(restarts.size(), 1u);
  EXPECT_EQ(TestWorld::Errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace game
