// The local leaderboard of the end screen. Before its first frame it invents a field of rivals (names from a built-in
// list, scores around the player's saved score), adds the player as "YOU" and makes one row per entry; the entries live
// for the whole run and only the player's score changes. Reached through Instance().
//
// Content: the board's object holds "MainHolder" (shown or hidden) > "HighScoreEntryContainer" (a ScrollRect) >
// "Content" (parent of the rows) and "HighScoreEntryTemplate" (kept hidden). `entryTemplate` names the row
// template ("UI/HighScoreEntry"), whose children "PosText", "NameText", "ScoreText" (Text) and "Background"
// (Image) make a row. Rows are stacked top-down by the template's height.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/GameStatics.h"
#include "game/ui/HighscoreEntry.h"
#include "game/ui/HighscoreTableContent.h"
#include "platform/scene/Component.h"

namespace gd {
class FieldReader;
class GameObject;
class Prefab;
class ScrollRect;
class Transform;
}  // namespace gd

namespace game {

class HighscoreTable : public gd::Component {
 public:
  static constexpr int kNameCount = 200;
  static constexpr float kEntryHeight = 75;  // what the scroll assumes, whatever the template's real height

  // The board registered at creation; nullptr when the scene has none.
  static HighscoreTable* Instance() { return _instance; }
  // The built-in rival names, in their fixed order.
  static const std::array<std::string_view, kNameCount>& NameList();

  void Activate();
  void Deactivate();
  // FillEntryList(GameConfig.leaderboardEntryCount), then FillTable().
  void Prepare();
  // Entry 0 is the player with the saved score; the rivals score in [500, 5000) while it is 0, else in
  // [score / 2, 2 * score).
  void FillEntryList(int entryCount);
  // The first entry of the player gets `newScore`.
  void UpdateUserEntry(int newScore);
  // Sorts (stable, highest first) and refreshes every row.
  void StartOrdering();
  // Finds the player's row now and scrolls to it `waitDurationInSeconds` later.
  void FocusOnUser(float waitDurationInSeconds);

  // Read-outs.
  bool IsShown() const;
  const std::vector<HighscoreEntry>& entries() const { return _highscoreEntries; }
  const std::vector<gd::GameObject*>& rows() const { return _highscoreEntryTransforms; }
  const std::vector<HighscoreTableContent>& rowContents() const { return _highscoreTableContents; }
  gd::ScrollRect* scrollRect() const { return _scrollRect; }
  float containerHeight() const { return _containerHeight; }

  // Editor field: the row template's resource path.
  std::string entryTemplate = "UI/HighScoreEntry";
  static void Read(HighscoreTable& table, gd::FieldReader& fields);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void SortEntries();
  void UpdateContents();
  void ScrollTo(int rank, int entryCount, float entryHeight, float containerHeight);
  void FillTable();
  void CreateEntry(gd::GameObject* container, std::vector<gd::GameObject*>& rows);
  gd::GameObject* FindChild(gd::GameObject* parent, std::string_view name) const;

  gd::GameObject* _mainHolder = nullptr;
  gd::GameObject* _entryContainer = nullptr;
  gd::GameObject* _entryTemplate = nullptr;
  gd::GameObject* _contentContainer = nullptr;
  gd::ScrollRect* _scrollRect = nullptr;
  std::shared_ptr<const gd::Prefab> _rowTemplate;
  std::vector<HighscoreEntry> _highscoreEntries;
  std::vector<gd::GameObject*> _highscoreEntryTransforms;
  std::vector<HighscoreTableContent> _highscoreTableContents;
  std::vector<std::string> _nameList;
  float _containerHeight = 0;

  static inline HighscoreTable* _instance = nullptr;
  static inline StaticReset _reset{[] { _instance = nullptr; }};
};

}  // namespace game
