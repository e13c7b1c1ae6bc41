/*
 * Writes one entry into the widgets of its row, testing each for null separately, so a row that
 * lacks one still shows the others.
 */
#include "game/ui/HighscoreTableContent.h"

#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

void HighscoreTableContent::UpdateEntry(bool isThisUser, int rank, int score, const std::string& name) {
  if (Background) Background->color = isThisUser ? gd::Color{85 / 255.0f, 1, 0, 1} : gd::Color::White();
  if (RankText) RankText->text = std::to_string(rank);
  if (ScoreText) ScoreText->text = std::to_string(score);
  if (NameText) NameText->text = name;
}

}  // namespace game
