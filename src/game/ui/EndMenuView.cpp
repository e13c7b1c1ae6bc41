/*
 * Presents the result of a race and closes the screen again. In selects the won or lost items,
 * writes the figures, plays the sound and activates the object. CoverScreen starts a burst of
 * money icons, waits two seconds, then lets a cover grow and shrink before Out hides the screen.
 * The icons live in a queue of idle objects: a burst takes them from the front, and each goes to
 * the back when its flight ends.
 */
#include "game/ui/EndMenuView.h"

#include <cmath>
#include <string>

#include "game/base/Timer.h"
#include "game/racing/RaceRecord.h"
#include "game/services/AudioManager.h"
#include "game/services/VibrationManager.h"
#include "game/state/GameConfig.h"
#include "game/state/LevelData.h"
#include "game/ui/HighscoreTable.h"
#include "game/ui/MenuManager.h"
#include "game/ui/UiPoints.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/engine/Current.h"
#include "platform/resources/Resources.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

void EndMenuView::Read(EndMenuView& view, gd::FieldReader& fields) {
  fields.ReadRef("cover", view.cover);
  fields.ReadRefs("claimButtons", view.claimButtons);
  // Only the path is read here; CreateMoneyEffectPool loads the template from it.
  fields.Read("moneyTemplate", view.moneyTemplatePath);
  fields.ReadRef("parentObject", view.parentObject);
  fields.ReadRef("spawnPoint", view.spawnPoint);
  fields.ReadRef("targetPoint", view.targetPoint);
  fields.Read("spreadingPower", view.spreadingPower);
  fields.ReadRefs("successItems", view.successItems);
  fields.ReadRefs("failedItems", view.failedItems);
  fields.ReadRef("raceTimeText", view.raceTimeText);
  fields.ReadRef("marginText", view.marginText);
  fields.ReadRef("moneyText", view.moneyText);
  fields.ReadRef("coachText", view.coachText);
  fields.Read("wonMarginColor", view.wonMarginColor);
  fields.Read("lostMarginColor", view.lostMarginColor);
}

// [SECTION] the money pool

void EndMenuView::Awake() { CreateMoneyEffectPool(); }

void EndMenuView::CreateMoneyEffectPool() {
  // Set before anything can fail, so a later burst does not repeat the whole build; it makes the
  // icons it lacks one by one.
  _poolBuilt = true;
  if (!moneyTemplate && !moneyTemplatePath.empty() && gd::Resources::HasCurrent())
    moneyTemplate = gd::Resources::Current().LoadTemplate(moneyTemplatePath);
  if (static_cast<int>(moneyEffectObjects.size()) >= moneyEffectObjectPoolSize || moneyEffectObjectPoolSize <= 0)
    return;
  for (int i = 0; i < moneyEffectObjectPoolSize; ++i) {
    gd::GameObject* icon = MakeMoneyIcon();
    // Stopping at the first failure logs a missing template once instead of once per icon.
    if (!icon) return;
    moneyEffectObjects.push_back(icon);
  }
}

gd::GameObject* EndMenuView::MakeMoneyIcon() {
  if (!moneyTemplate) {
    gd::Log::Error("EndMenuView \"" + gameObject()->name() + "\": no money icon template (\"moneyTemplate\": \"" +
                   moneyTemplatePath + "\"); the money burst shows nothing");
    return nullptr;
  }
  gd::GameObject* icon = gd::Instantiate(*moneyTemplate, parentObject ? &parentObject->transform() : nullptr);
  if (!icon) return nullptr;
  if (spawnPoint) PlaceAt(*icon, PointOf(*spawnPoint));
  icon->SetActive(false);
  // This list keeps each icon made, in flight or idle. The idle queue is separate, and the caller
  // adds the icon to it.
  _moneyIcons.push_back(icon);
  return icon;
}

// [SECTION] showing

void EndMenuView::In() {
  const bool won = LevelData::Instance().IsLevelCompleted;
  for (gd::RectTransform* item : successItems)
    if (item) item->gameObject()->SetActive(won);
  for (gd::RectTransform* item : failedItems)
    if (item) item->gameObject()->SetActive(!won);
  // MakeButtonsUninteractable may have locked the buttons on an earlier showing.
  for (gd::Button* button : claimButtons)
    if (button) button->interactable = true;
  // The figures are written while the object is not yet activated by this call, so the screen
  // comes up with the current race's texts.
  WriteRaceFigures(won);
  if (AudioManager* audio = AudioManager::Instance()) audio->Play(won ? "race-win" : "race-lose", true);
  if (won) VibrationManager::Vibrate(GameConfig::Instance().vibrationMaxi);
  gameObject()->SetActive(true);
}

void EndMenuView::WriteRaceFigures(bool won) {
  const RaceSummary race = Summarise(RaceRecord::Current(), won);
  // A car that never left the line has no time to show, only what would have been.
  const bool dnf = race.known && !race.launched;
  if (raceTimeText)
    raceTimeText->text = !race.known ? "" : dnf ? "DNF: NEVER LEFT THE LINE" : "TIME " + SecondsText(race.playerTime);
  if (marginText) {
    // The cases are tested in order: a car that never launched, then an unknown race (empty) or
    // one without a finite margin (just "WON" or "LOST"), and last the margin in seconds.
    marginText->text = dnf ? std::string("NO SHIFT, NO START")
                       : !race.known || !std::isfinite(race.margin)
                           ? std::string(race.known ? (won ? "WON" : "LOST") : "")
                           : std::string(won ? "WON BY " : "LOST BY ") + SecondsText(race.margin);
    marginText->color = won ? wonMarginColor : lostMarginColor;
  }
  if (moneyText) {
    const LevelData& level = LevelData::Instance();
    // Earning 300 and spending 50 in a lost race gives "EARNED +$300  SPENT -$50"; the spent part
    // is left out at zero, and the bonus appears only after a win.
    std::string money = "EARNED +$" + std::to_string(level.MoneyGained());
    if (level.MoneySpent() > 0) money += "  SPENT -$" + std::to_string(level.MoneySpent());
    if (won) money += "  WIN BONUS +$" + std::to_string(MenuManager::WIN_BONUS);
    moneyText->text = money;
  }
  if (coachText) coachText->text = race.known ? CoachLine(race.coach, won) : "";
}

void EndMenuView::Out() {
  gameObject()->SetActive(false);
  // The highscore board is reached through its own instance and is deactivated along with this
  // screen.
  if (HighscoreTable* board = HighscoreTable::Instance()) board->Deactivate();
}

void EndMenuView::MakeButtonsUninteractable() {
  for (gd::Button* button : claimButtons)
    if (button) button->interactable = false;
}

bool EndMenuView::shown() const { return gameObject()->activeSelf(); }

bool EndMenuView::buttonsInteractable() const {
  // Null entries are skipped, so a screen without buttons reports true.
  for (gd::Button* button : claimButtons)
    if (button && !button->interactable) return false;
  return true;
}

// [SECTION] the closing transition

void EndMenuView::CoverScreen(gd::Vector2 endSize, float totalDuration) {
  const float d = totalDuration * 0.5f;
  // The last of the 20 icons flies 0.25 s out and 1.05 s to the target, 1.3 s in all, so the burst
  // ends within the two-second wait below.
  ApplyMoneyCollectEffect(20);
  Timer::Instance().TimerWait(*this, 2, [this, endSize, d] {
    // Without a cover the screen still has to close, so Out is called directly.
    if (!cover) {
      gd::Log::Error("EndMenuView \"" + gameObject()->name() + "\": no \"cover\" to play; the screen just goes out");
      Out();
      return;
    }
    gd::RectTransform* panel = cover;
    panel->gameObject()->SetActive(true);
    gd::TweenManager& tweens = gd::CurrentTweens();
    auto size = [panel](gd::Vector2 to, float seconds) {
      return gd::CurrentTweens().To([panel] { return panel->sizeDelta; },
                                               [panel](gd::Vector2 v) { panel->sizeDelta = v; }, to, seconds);
    };
    auto y = [panel](float to, float seconds) {
      return gd::CurrentTweens().To([panel] { return panel->anchoredPosition.y; },
                                               [panel](float v) { panel->anchoredPosition.y = v; }, to, seconds);
    };
    // With totalDuration 1, d is 0.5: the cover grows until 0.5 s and shrinks to nothing by 1 s,
    // while its y moves to -400 between 0.1 and 0.6 s.
    tweens.NewSequence()
        .Append(size(endSize, d).SetEase(gd::Ease::OutCubic))
        .Append(size({0, 0}, d).SetEase(gd::Ease::InCubic))
        .Insert(0.1f, y(-400, d).SetEase(gd::Ease::OutCubic))
        .SetTarget(panel)
        .OnComplete([this, panel, y] {
          Out();
          panel->gameObject()->SetActive(false);
          // The cover returns to y 400 for its next use after it has been deactivated, so the move
          // is not seen.
          y(400, 0.01f).SetTarget(panel);
        });
  });
}

void EndMenuView::ApplyMoneyCollectEffect(int amount) {
  gd::Log::Message("Playing Money Collect Effect");
  if (amount <= 0) return;
  // A burst requested before Awake has run builds the pool here.
  if (!_poolBuilt) CreateMoneyEffectPool();
  if (!spawnPoint || !targetPoint) {
    gd::Log::Error("EndMenuView \"" + gameObject()->name() +
                   "\": set \"spawnPoint\" and \"targetPoint\" for the money burst; no icons fly");
    return;
  }
  gd::TweenManager& tweens = gd::CurrentTweens();
  // Flight time to the target grows by 0.05 s per icon: they spread out together, then arrive one
  // after another at 0.35, 0.40, 0.45 s and so on.
  float t = 0.1f;
  for (int i = 0; i < amount; ++i) {
    // More than are idle: make the missing icons rather than drop any (they stay in the pool).
    if (moneyEffectObjects.empty()) {
      gd::GameObject* extra = MakeMoneyIcon();
      if (!extra) return;
      moneyEffectObjects.push_back(extra);
    }
    gd::GameObject* icon = moneyEffectObjects.front();
    // Taking the icon out of the queue keeps an overlapping burst from using it in mid-flight.
    moneyEffectObjects.pop_front();
    PlaceAt(*icon, PointOf(*spawnPoint));
    icon->SetActive(true);

    gd::Vector2 u = gd::Random::InsideUnitCircle();
    gd::Vector3 at = PointOf(*icon);
    // The random point lies within a circle of radius spreadingPower: with 100, an offset of (0.5,
    // -0.2) moves the icon by (50, -20). The depth stays unchanged.
    gd::Vector3 spread{at.x + u.x * spreadingPower, at.y + u.y * spreadingPower, at.z};
    gd::Vector3 target = PointOf(*targetPoint);
    gd::Vector3 arrival{target.x - 50, target.y, target.z};
    auto move = [icon](gd::Vector3 to, float seconds) {
      return gd::CurrentTweens().To([icon] { return PointOf(*icon); },
                                               [icon](gd::Vector3 p) { PlaceAt(*icon, p); }, to, seconds);
    };
    tweens.NewSequence()
        .Append(move(spread, 0.25f).SetEase(gd::Ease::OutCubic))
        .Append(move(arrival, t))
        .SetTarget(icon)
        .OnComplete([this, icon] {
          // The icon becomes available again only here, once its flight is over.
          moneyEffectObjects.push_back(icon);
          icon->SetActive(false);
        });
    t += 0.05f;
  }
}

}  // namespace game
