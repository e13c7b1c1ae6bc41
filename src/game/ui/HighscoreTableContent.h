// The widgets of one leaderboard row, filled from an entry by UpdateEntry.
#pragma once

#include <string>

namespace gd {
class Image;
class Text;
}  // namespace gd

namespace game {

class HighscoreTableContent {
 public:
  HighscoreTableContent(gd::Image* background, gd::Text* rankText, gd::Text* scoreText, gd::Text* nameText)
      : Background(background), RankText(rankText), ScoreText(scoreText), NameText(nameText) {}

  // The player's row is green (85, 255, 0), every other row white.
  void UpdateEntry(bool isThisUser, int rank, int score, const std::string& name);

  gd::Image* Background = nullptr;
  gd::Text* RankText = nullptr;
  gd::Text* ScoreText = nullptr;
  gd::Text* NameText = nullptr;
};

}  // namespace game
