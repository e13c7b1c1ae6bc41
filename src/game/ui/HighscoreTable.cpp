/*
 * Keeps three lists in step: the entries (who scored what), the row objects, and the text and
 * image widgets of each row. Awake finds the child objects and loads the row template, then Start
 * fills the entries and makes the rows. Rows never change place: sorting moves only the entries,
 * and the k-th row is then rewritten from the k-th entry. The rows therefore carry the template's
 * own texts until the first StartOrdering. A caller with a new score goes through UpdateUserEntry,
 * StartOrdering and FocusOnUser in that order, because the focus takes an entry's position as its
 * rank.
 */
#include "game/ui/HighscoreTable.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "game/base/Timer.h"
#include "game/state/GameConfig.h"
#include "game/state/PlayerData.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/engine/Current.h"
#include "platform/resources/Resources.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace game {

// [SECTION] names

const std::array<std::string_view, HighscoreTable::kNameCount>& HighscoreTable::NameList() {
  // The array's size is fixed by kNameCount: a shorter list would compile and leave empty names at
  // the end, a longer one would not compile. A name may stand twice, as Ned does, which gives it
  // two chances in a draw.
  static constexpr std::array<std::string_view, kNameCount> kNames = {
      "Maxine",  "Danielle", "Haley", "Adil",   "Ned",    "Christy", "Marwa", "Ivan",   "Aaron",  "Abigail", "Ada",
      "Aiden",   "Aisha",    "Alba",  "Alec",   "Alfie",  "Alina",   "Amara", "Amir",   "Amos",   "Anika",   "Ansel",
      "Anton",   "Aria",     "Arlo",  "Astrid", "Aurora", "Axel",    "Bea",   "Bella",  "Benji",  "Bianca",  "Blake",
      "Bodhi",   "Bruno",    "Caleb", "Camila", "Carmen", "Cassius", "Cecil", "Celia",  "Chidi",  "Chloe",   "Clara",
      "Cleo",    "Colin",    "Cora",  "Dante",  "Darius", "Daria",   "Dev",   "Diego",  "Dina",   "Dmitri",  "Eden",
      "Edgar",   "Elena",    "Eli",   "Elif",   "Elsa",   "Emeka",   "Emil",  "Enzo",   "Erin",   "Esme",    "Ezra",
      "Farah",   "Felix",    "Fern",  "Finn",   "Fiona",  "Freya",   "Gael",  "Gemma",  "Gideon", "Gina",    "Greta",
      "Gus",     "Hana",     "Hank",  "Hazel",  "Hector", "Helga",   "Hugo",  "Ida",    "Ines",   "Ingrid",  "Iris",
      "Isaac",   "Jade",     "Jamal", "Jana",   "Jasper", "Jonah",   "Joy",   "Juno",   "Kai",    "Kamal",   "Kara",
      "Kenji",   "Maxine",   "Kira",  "Lars",   "Laila",  "Leah",    "Leon",  "Lena",   "Levi",   "Lila",    "Lionel",
      "Lola",    "Luca",     "Lucia", "Mabel",  "Malik",  "Mara",    "Marco", "Mateo",  "Mei",    "Milo",    "Mina",
      "Mira",    "Nadia",    "Naomi", "Nico",   "Nina",   "Noah",    "Nora",  "Oda",    "Olaf",   "Olive",   "Omar",
      "Opal",    "Oscar",    "Otto",  "Paloma", "Pavel",  "Pia",     "Priya", "Quinn",  "Rafael", "Rana",    "Reza",
      "Rhea",    "Rico",     "Rosa",  "Rowan",  "Ruby",   "Rumi",    "Sami",  "Ned",    "Sana",   "Selim",   "Sienna",
      "Silas",   "Sofia",    "Soren", "Stella", "Sven",   "Tala",    "Tariq", "Tess",   "Theo",   "Tomas",   "Uma",
      "Uri",     "Valeria",  "Vera",  "Viktor", "Wade",   "Wanda",   "Willa", "Xander", "Xenia",  "Yara",    "Yusuf",
      "Zadie",   "Zane",     "Zara",  "Zeke",   "Zoe",    "Basil",   "Coco",  "Dario",  "Elio",   "Fleur",   "Gwen",
      "Arjun",   "Bram",     "Cyrus", "Delia",  "Ebba",   "Femi",    "Greer", "Hollis", "Ilse",   "Jorge",   "Keira",
      "Lorenzo", "Mateus"};
  return kNames;
}

// [SECTION] creation

void HighscoreTable::Read(HighscoreTable& table, gd::FieldReader& fields) {
  fields.Read("entryTemplate", table.entryTemplate);
}

// A null parent returns null without a message, so the lookups in Awake can be chained: one
// missing link is logged once, not again for everything below it.
gd::GameObject* HighscoreTable::FindChild(gd::GameObject* parent, std::string_view name) const {
  if (!parent) return nullptr;
  gd::Transform* child = parent->transform().Find(name);
  if (!child)
    gd::Log::Error("HighscoreTable \"" + gameObject()->name() + "\": no child \"" + std::string(name) + "\" under \"" +
                   parent->name() + "\"; the leaderboard needs MainHolder/HighScoreEntryContainer/{Content, " +
                   "HighScoreEntryTemplate}");
  return child ? child->gameObject() : nullptr;
}

void HighscoreTable::Awake() {
  // The first board to wake keeps the registration; a later one still builds its own rows but is
  // not what Instance() returns.
  if (!_instance) _instance = this;
  _mainHolder = FindChild(gameObject(), "MainHolder");
  _entryContainer = FindChild(_mainHolder, "HighScoreEntryContainer");
  _contentContainer = FindChild(_entryContainer, "Content");
  _entryTemplate = FindChild(_entryContainer, "HighScoreEntryTemplate");

  if (_entryContainer) {
    _scrollRect = _entryContainer->GetComponent<gd::ScrollRect>();
    if (!_scrollRect)
      gd::Log::Error("HighscoreTable \"" + gameObject()->name() +
                     "\": HighScoreEntryContainer has no ScrollRect; the board will not scroll");
    // Measured once, here; ScrollTo later uses this height to work out how much of the list is out
    // of view. It stays 0 without a RectTransform.
    if (auto* rect = _entryContainer->GetComponent<gd::RectTransform>()) _containerHeight = rect->rect().height;
  }
  // This child is only hidden. The rows are copies of the loaded row template, not of it.
  if (_entryTemplate) _entryTemplate->SetActive(false);
  if (!entryTemplate.empty() && gd::Resources::HasCurrent())
    _rowTemplate = gd::Resources::Current().LoadTemplate(entryTemplate);
  if (!_rowTemplate)
    gd::Log::Error("HighscoreTable \"" + gameObject()->name() + "\": no row template \"" + entryTemplate +
                   "\"; the board has no rows");

  // Prepare appends to these lists, so they have to be empty before it runs.
  _highscoreEntries.clear();
  _highscoreEntryTransforms.clear();
  _highscoreTableContents.clear();
  _nameList.assign(NameList().begin(), NameList().end());
}

// The field is drawn before the first frame rather than at scene load, so the configuration is first read by the
// composition root and the rivals' draws come after the first level's.
void HighscoreTable::Start() { Prepare(); }

void HighscoreTable::OnDestroy() {
  // A board that was never the registered one must not unregister the one that is.
  if (_instance == this) _instance = nullptr;
}

// The entries come first because FillTable makes one row for each of them. Both steps append, so a
// second call would add another player entry and more rows.
void HighscoreTable::Prepare() {
  FillEntryList(GameConfig::Instance().leaderboardEntryCount);
  FillTable();
}

void HighscoreTable::FillEntryList(int entryCount) {
  // With no entries there is no player either: FillTable makes no rows and FocusOnUser returns
  // early.
  if (entryCount <= 0) return;
  // A saved score of 300 gives bounds 150 and 600, so the rivals surround the player. At
  // 1,500,000,000 the upper bound is held at INT_MAX, 2,147,483,647.
  const int s = PlayerData::Instance().score;
  // Twice a huge score would overflow: the range stops at the largest score there is.
  const int lo = s <= 0 ? 500 : s / 2;
  const int hi = s <= 0 ? 5000 : static_cast<int>(std::min<std::int64_t>(2 * static_cast<std::int64_t>(s), INT_MAX));
  // The player counts towards entryCount, which is why the loop starts at 1: a count of 10 gives
  // nine rivals. The flag, not the position, identifies this entry once the list is sorted.
  _highscoreEntries.push_back({true, s, "YOU"});
  for (int i = 1; i < entryCount; ++i) {
    HighscoreEntry rival;
    // Names are drawn with repetition, so two rivals may share one.
    rival.name = _nameList[static_cast<std::size_t>(gd::Random::Range(0, static_cast<int>(_nameList.size())))];
    rival.score = gd::Random::Range(lo, hi);
    _highscoreEntries.push_back(std::move(rival));
  }
}

void HighscoreTable::FillTable() {
  for (std::size_t i = 0; i < _highscoreEntries.size(); ++i) CreateEntry(_contentContainer, _highscoreEntryTransforms);
  // No layout group stacks the rows: the content is as tall as the rows, so the scroll view can move it.
  if (!_contentContainer || _highscoreEntryTransforms.empty()) return;
  // The first row's height stands for all, as they share a template: 10 rows of 75 give a content
  // height of 750.
  auto* content = _contentContainer->GetComponent<gd::RectTransform>();
  auto* first = _highscoreEntryTransforms.front()->GetComponent<gd::RectTransform>();
  if (content && first)
    content->sizeDelta.y = first->rect().height * static_cast<float>(_highscoreEntryTransforms.size());
  if (_scrollRect) _scrollRect->Apply();
}

// Appends exactly one widget set and one row object per copy made, so an index means the same row
// in both lists. Without a container or template it adds to neither.
void HighscoreTable::CreateEntry(gd::GameObject* container, std::vector<gd::GameObject*>& rows) {
  if (!container || !_rowTemplate) return;
  gd::GameObject* row = gd::Instantiate(*_rowTemplate, &container->transform());
  if (!row) return;
  // A missing child gives a null widget in the set, and the row is still made.
  auto text = [row](std::string_view name) -> gd::Text* {
    gd::Transform* t = row->transform().Find(name);
    return t ? t->gameObject()->GetComponent<gd::Text>() : nullptr;
  };
  gd::Transform* background = row->transform().Find("Background");
  _highscoreTableContents.emplace_back(background ? background->gameObject()->GetComponent<gd::Image>() : nullptr,
                                       text("PosText"), text("ScoreText"), text("NameText"));
  // The list's size before the push below is this row's index, so with rows 75 tall the third one
  // moves down by 150 from the template's position. Pushing first would leave a gap at the top.
  if (auto* rect = row->GetComponent<gd::RectTransform>())
    rect->anchoredPosition.y -= rect->rect().height * static_cast<float>(rows.size());
  row->SetActive(true);
  rows.push_back(row);
}

// [SECTION] showing and ordering

void HighscoreTable::Activate() {
  // Only the holder is switched; the object carrying this component keeps its own active state.
  if (_mainHolder) _mainHolder->SetActive(true);
}

void HighscoreTable::Deactivate() {
  if (_mainHolder) _mainHolder->SetActive(false);
}

// Also false while an object above the holder is inactive.
bool HighscoreTable::IsShown() const { return _mainHolder && _mainHolder->activeInHierarchy(); }

// Changes the data only: the row's text and its place on the board follow at the next
// StartOrdering.
void HighscoreTable::UpdateUserEntry(int newScore) {
  for (HighscoreEntry& entry : _highscoreEntries)
    if (entry.isThisUser) {
      entry.score = newScore;
      return;
    }
}

void HighscoreTable::StartOrdering() {
  SortEntries();
  UpdateContents();
}

// Equal scores keep their earlier order. The player starts as entry 0, so a rival with the same
// score comes below the player in the first sort.
void HighscoreTable::SortEntries() {
  std::stable_sort(_highscoreEntries.begin(), _highscoreEntries.end(),
                   [](const HighscoreEntry& a, const HighscoreEntry& b) { return a.score > b.score; });
}

void HighscoreTable::UpdateContents() {
  // There are fewer rows than entries when the template or the container is missing; the smaller
  // count keeps the index valid in both lists.
  std::size_t count = std::min(_highscoreEntries.size(), _highscoreTableContents.size());
  for (std::size_t k = 0; k < count; ++k) {
    const HighscoreEntry& entry = _highscoreEntries[k];
    _highscoreTableContents[k].UpdateEntry(entry.isThisUser, static_cast<int>(k) + 1, entry.score, entry.name);
  }
}

// [SECTION] scrolling

void HighscoreTable::FocusOnUser(float waitDurationInSeconds) {
  // The index equals the rank, counted from 0, only after a sort. Rank and count are copied into
  // the callback, so a change of order during the wait does not move the target.
  int user = -1;
  for (std::size_t i = 0; i < _highscoreEntries.size(); ++i)
    if (_highscoreEntries[i].isThisUser) {
      user = static_cast<int>(i);
      break;
    }
  if (user < 0) return;
  int count = static_cast<int>(_highscoreEntries.size());
  Timer::Instance().TimerWait(*this, waitDurationInSeconds,
                              [this, user, count] { ScrollTo(user, count, kEntryHeight, _containerHeight); });
}

void HighscoreTable::ScrollTo(int rank, int entryCount, float entryHeight, float containerHeight) {
  if (!_scrollRect) return;
  float hidden = static_cast<float>(entryCount) * entryHeight - containerHeight;
  if (hidden <= 0) return;  // everything fits: the view stays at the top
  // Position 1 is the top of the list and 0 the bottom. With 20 entries of 75 in a container of
  // 600, 900 is hidden; rank 4 lies 300 down, so the target is 1 - 300 / 900 = 0.67, which brings
  // that row to the top edge.
  float target = 1 - static_cast<float>(rank) * entryHeight / hidden;
  gd::ScrollRect* scroll = _scrollRect;
  gd::TweenManager& tweens = gd::CurrentTweens();
  // An earlier scroll still running would write the same position every frame. It is found by the
  // target that SetTarget gives each of these tweens below.
  tweens.KillAll(scroll);
  tweens
      .To([scroll] { return scroll->verticalNormalizedPosition(); },
          [scroll](float v) { scroll->SetVerticalNormalizedPosition(v); }, target, 2)
      .SetEase(gd::Ease::InOutSine)
      .SetTarget(scroll);
}

}  // namespace game
