/*
 * Builds a leaderboard by hand and checks how entries are drawn, sorted, written into rows and
 * scrolled to. Make stores the entry count and the saved score first and then ticks once, because
 * the board draws its entries on its first frame. From there a test changes the player's score
 * with UpdateUserEntry, sorts and refreshes the rows with StartOrdering, and may scroll with
 * FocusOnUser. Rival scores are known only by range, so tests look up the player's index after
 * sorting. The count, the saved score and the registered board are global, so ResetStatics runs
 * between independent boards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/state/GameConfig.h"
#include "game/state/PlayerData.h"
#include "game/ui/HighscoreTable.h"
#include "game/ui/UiFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace game::test {
namespace {

class HighscoreTableTest : public UiTest {
 protected:
  // The board's hierarchy as the main scene has it, with the shipped row template; `entryCount` rows from a saved
  // score of `score`.
  HighscoreTable* Make(int entryCount, int score, float containerHeight = 540) {
    // Both values have to be in place before the tick below, since the field is drawn from them
    // there. A later change does not affect a board that already has its entries.
    GameConfig::Instance().leaderboardEntryCount = entryCount;
    PlayerData::Instance().score = score;
    gd::GameObject* root = Object("HighscoreTable");
    gd::GameObject* holder = Rect("MainHolder", root, {}, {900, 660})->gameObject();
    holder->SetActive(false);
    gd::RectTransform* container = Rect("HighScoreEntryContainer", holder, {}, {860, containerHeight});
    gd::RectTransform* content = Rect("Content", container->gameObject(), {}, {0, 0});
    // Anchored and pivoted at the top edge, the content hangs from the top of the view and grows
    // downwards, which matches rows placed at y 0, -75, -150 and so on. Its width stretches with
    // the container.
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    Object("HighScoreEntryTemplate", container->gameObject());
    auto* scroll = container->gameObject()->AddComponent<gd::ScrollRect>();
    scroll->content = content;
    auto* board = root->AddComponent<HighscoreTable>();
    engine.Tick(kFrame);  // the field is drawn before the board's first frame
    return board;
  }
  // Rival scores in the board's current order, without the player's entry.
  static std::vector<int> RivalScores(const HighscoreTable& board) {
    std::vector<int> out;
    for (const HighscoreEntry& e : board.entries())
      if (!e.isThisUser) out.push_back(e.score);
    return out;
  }
  // Returns -1 when there is no player entry, as on an empty board. Tests that index with the
  // result need a board with at least one entry.
  static int UserIndex(const HighscoreTable& board) {
    for (std::size_t i = 0; i < board.entries().size(); ++i)
      if (board.entries()[i].isThisUser) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(HighscoreTableTest, TheNameListStartsWithTheEightAndHolds198DistinctNames) {
  const auto& names = HighscoreTable::NameList();
  ASSERT_EQ(names.size(), 200u);
  std::vector<std::string_view> first(names.begin(), names.begin() + 8);
  EXPECT_EQ(first,
            (std::vector<std::string_view>{"Maxine", "Danielle", "Haley", "Adil", "Ned", "Christy", "Marwa", "Ivan"}));
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 198u);
  // The second Maxine and the second Ned are the only repeats: 200 slots less 2 gives the 198
  // distinct names above.
  EXPECT_EQ(std::count(names.begin(), names.end(), "Maxine"), 2);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Ned"), 2);
}

TEST_F(HighscoreTableTest, CreationRegistersTheFirstBoardAndMakesOneHiddenRowListPerEntry) {
  HighscoreTable* board = Make(7, 0);
  EXPECT_EQ(HighscoreTable::Instance(), board);
  // The && makes the order certain: the second board is made before Instance is compared. Its Make
  // also sets the global count to 3, yet the first board must keep its 7 entries below.
  EXPECT_EQ(Make(3, 0) != nullptr && HighscoreTable::Instance() == board, true);  // a second one does not take over
  EXPECT_FLOAT_EQ(board->containerHeight(), 540);
  EXPECT_FALSE(board->IsShown());
  ASSERT_EQ(board->entries().size(), 7u);
  ASSERT_EQ(board->rows().size(), 7u);
  gd::Transform* content = board->transform()->Find("MainHolder/HighScoreEntryContainer/Content");
  // The template stays hidden beside the content, so it never shows as an extra row.
  EXPECT_FALSE(board->transform()
                   ->Find("MainHolder/HighScoreEntryContainer/HighScoreEntryTemplate")
                   ->gameObject()
                   ->activeSelf());
  for (std::size_t k = 0; k < board->rows().size(); ++k) {
    gd::GameObject* row = board->rows()[k];
    EXPECT_EQ(row->transform().parent(), content);
    EXPECT_TRUE(row->activeSelf());
    // Stacked top-down, one template height apart.
    EXPECT_FLOAT_EQ(row->GetComponent<gd::RectTransform>()->anchoredPosition.y, -75.0f * static_cast<float>(k));
    // rowContents and rows share an index: entry k, row k and widget set k belong together.
    const HighscoreTableContent& widgets = board->rowContents()[k];
    EXPECT_TRUE(widgets.Background && widgets.RankText && widgets.ScoreText && widgets.NameText);
  }
  board->Activate();
  EXPECT_TRUE(board->IsShown());
  board->Deactivate();
  EXPECT_FALSE(board->IsShown());
}

TEST_F(HighscoreTableTest, RivalsAreDrawnAroundTheSavedScore) {
  // A saved score of zero or less uses the fixed range 500 to 5000. A positive one gives half,
  // rounded down, up to but not including double: 7 gives 3 to 13, and 1 gives 0 or 1.
  struct Case {
    int saved, lo, hi;  // rivals in [lo, hi)
  } cases[] = {{0, 500, 5000}, {-20, 500, 5000}, {1000, 500, 2000}, {1, 0, 2}, {7, 3, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    // Must come before Make, which writes the count and the score that a reset would clear.
    ResetStatics();
    HighscoreTable* board = Make(150, c.saved);
    ASSERT_EQ(board->entries().size(), 150u);
    // Before the first StartOrdering the player's entry is at the front, whatever its score.
    const HighscoreEntry& you = board->entries().front();
    EXPECT_TRUE(you.isThisUser);
    EXPECT_EQ(you.name, "YOU");
    EXPECT_EQ(you.score, c.saved);
    std::vector<int> rivals = RivalScores(*board);
    ASSERT_EQ(rivals.size(), 149u);
    EXPECT_GE(*std::min_element(rivals.begin(), rivals.end()), c.lo);
    EXPECT_LT(*std::max_element(rivals.begin(), rivals.end()), c.hi);
    // Starts at 1 because entry 0 is the player, whose name YOU is not looked up in the list.
    for (std::size_t i = 1; i < board->entries().size(); ++i) {
      const std::string& name = board->entries()[i].name;
      EXPECT_NE(std::find(HighscoreTable::NameList().begin(), HighscoreTable::NameList().end(), name),
                HighscoreTable::NameList().end())
          << name;
    }
  }
}

TEST_F(HighscoreTableTest, AHugeSavedScoreDoesNotOverflowTheRivalRange) {
  HighscoreTable* board = Make(20, 2'000'000'000);
  // Doubling 2,000,000,000 gives 4,000,000,000, which is past the largest 32-bit int. A wrapped
  // upper bound would be negative and break the range, so every rival must still reach the lower
  // bound of half.
  for (int score : RivalScores(*board)) EXPECT_GE(score, 1'000'000'000);
}

TEST_F(HighscoreTableTest, SortingIsStableSoThePlayerStaysAboveRivalsItTies) {
  HighscoreTable* board = Make(60, 1);  // rivals score 0 or 1
  // The player starts in front of all rivals, so a stable sort keeps that place on equal scores.
  // An unstable sort could put a rival with 1 above the player.
  board->StartOrdering();
  int you = UserIndex(*board);
  for (int i = 0; i < you; ++i) EXPECT_GT(board->entries()[static_cast<std::size_t>(i)].score, 1);
  for (std::size_t i = static_cast<std::size_t>(you) + 1; i < board->entries().size(); ++i)
    EXPECT_LE(board->entries()[i].score, 1);
  EXPECT_EQ(you, 0);  // no rival beats 1

  ResetStatics();
  board = Make(10, 0);  // every rival beats 0
  board->StartOrdering();
  // Rivals of a zero score have at least 500, so the player drops to the last of the 10 places.
  EXPECT_EQ(UserIndex(*board), 9);
}

TEST_F(HighscoreTableTest, TheRowsShowRankScoreAndNameAndOnlyThePlayersRowIsGreen) {
  HighscoreTable* board = Make(7, 1000);
  // This changes the player's entry; the order and the row texts are checked only after
  // StartOrdering.
  board->UpdateUserEntry(1500);
  board->StartOrdering();
  int you = UserIndex(*board);
  for (std::size_t k = 0; k < board->entries().size(); ++k) {
    const HighscoreEntry& entry = board->entries()[k];
    const HighscoreTableContent& row = board->rowContents()[k];
    EXPECT_EQ(row.RankText->text, std::to_string(k + 1));
    EXPECT_EQ(row.ScoreText->text, std::to_string(entry.score));
    EXPECT_EQ(row.NameText->text, entry.name);
    gd::Color expected = static_cast<int>(k) == you ? gd::Color{85 / 255.0f, 1, 0, 1} : gd::Color::White();
    EXPECT_EQ(row.Background->color, expected) << "row " << k;
  }
  EXPECT_EQ(board->entries()[static_cast<std::size_t>(you)].score, 1500);

  // Rivals of a saved 1000 stay below 2000, so this score is sure to come first.
  board->UpdateUserEntry(1'000'000);  // to the top: the green row moves with it
  board->StartOrdering();
  EXPECT_EQ(UserIndex(*board), 0);
  EXPECT_EQ(board->rowContents()[0].NameText->text, "YOU");
  EXPECT_EQ(board->rowContents()[0].RankText->text, "1");
  EXPECT_EQ(board->rowContents()[0].Background->color, (gd::Color{85 / 255.0f, 1, 0, 1}));
  EXPECT_EQ(board->rowContents()[you].Background->color, gd::Color::White());
}

TEST_F(HighscoreTableTest, BoardsOfOneAndOfNoEntries) {
  HighscoreTable* single = Make(1, 300);
  ASSERT_EQ(single->entries().size(), 1u);
  EXPECT_TRUE(single->entries()[0].isThisUser);
  EXPECT_EQ(single->rows().size(), 1u);

  // Zero and a negative count both give a board with no entries, and the calls below must then do
  // nothing.
  for (int count : {0, -5}) {
    ResetStatics();
    HighscoreTable* empty = Make(count, 300);
    EXPECT_TRUE(empty->entries().empty());
    EXPECT_TRUE(empty->rows().empty());
    empty->UpdateUserEntry(900);
    empty->StartOrdering();
    empty->FocusOnUser(0);
    // FocusOnUser acts after a wait, even a wait of 0, so time has to pass before its effect on an
    // empty board can be ruled out.
    RunFor(0.1);
    EXPECT_TRUE(empty->entries().empty());
  }
}

TEST_F(HighscoreTableTest, FocusOnUserScrollsToThePlayersRowAfterTheWait) {
  // 20 rows of 75 in a 300 high view: 1200 hidden.
  HighscoreTable* board = Make(20, 1000, 300);
  board->UpdateUserEntry(1200);
  board->StartOrdering();
  int you = UserIndex(*board);
  ASSERT_GT(you, 0);
  board->FocusOnUser(1);
  // Dropping the player to the bottom after the call must not change the scroll target, which
  // belongs to the row found when FocusOnUser ran.
  board->UpdateUserEntry(0);  // the row was found at the call
  board->StartOrdering();
  RunFor(0.95);
  // 1 is the top of the list and 0 the bottom. The one-second wait is not over yet, so nothing has
  // moved.
  EXPECT_FLOAT_EQ(board->scrollRect()->verticalNormalizedPosition(), 1);
  RunFor(1.0);
  float mid = board->scrollRect()->verticalNormalizedPosition();
  // The row's offset as a share of the 1200 hidden pixels, counted down from the top: index 4
  // gives 1 - 300 / 1200 = 0.75. From index 16 on the result would reach zero or less, so it is
  // held at 0.
  float expected = std::max(0.0f, 1 - static_cast<float>(you) * 75 / (20 * 75 - 300));
  EXPECT_LT(mid, 1);
  EXPECT_GT(mid, expected);
  RunFor(1.2);
  EXPECT_NEAR(board->scrollRect()->verticalNormalizedPosition(), expected, 1e-4f);
}

TEST_F(HighscoreTableTest, ABoardThatFitsItsViewDoesNotScroll) {
  HighscoreTable* board = Make(7, 0, 540);  // 525 of rows in 540
  board->StartOrdering();
  board->FocusOnUser(0.5f);
  // Long enough for the half-second wait and a full scroll, so a late movement would show.
  RunFor(3);
  EXPECT_FLOAT_EQ(board->scrollRect()->verticalNormalizedPosition(), 1);
}

}  // namespace
}  // namespace game::test
