// The end screen after the race: the success or the failure items, the claim buttons, and the closing transition
// of a claim: a burst of money icons that spray from a spawn point and fly to the header's money counter, then a
// full-screen cover that grows, shrinks and slides away while the next level is prepared.
//
// The icons are pooled: made once at creation (moneyEffectObjectPoolSize copies of moneyTemplate under
// parentObject), each either idle (queued, hidden) or flying (visible). A burst larger than the idle icons makes
// the missing ones, which then stay in the pool.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {
class Button;
class FieldReader;
class GameObject;
class Prefab;
class RectTransform;
class Text;
}  // namespace gd

namespace game {

class EndMenuView : public gd::Component {
 public:
  // Shows the success items when the level was won, the failure items otherwise; claim buttons interactable. The
  // race's figures (its time, the margin, the money of this level) and the coach's line are written from the
  // race just driven (RaceRecord), and the win or lose sting plays.
  void In();
  // Hides the screen and the leaderboard.
  void Out();
  void MakeButtonsUninteractable();
  // Money burst of 20 now; from 2 s later the cover grows to `endSize` and shrinks to nothing in
  // totalDuration / 2 each, sliding down meanwhile; then the screen goes Out and the cover rests at y 400.
  void CoverScreen(gd::Vector2 endSize, float totalDuration);
  // Sprays `amount` icons; the k-th (from 0) arrives 0.25 + 0.1 + 0.05 k seconds later.
  void ApplyMoneyCollectEffect(int amount);

  // Read-outs.
  bool shown() const;
  bool buttonsInteractable() const;
  std::size_t IdleMoneyIcons() const { return moneyEffectObjects.size(); }
  std::size_t MoneyIconCount() const { return _moneyIcons.size(); }
  const std::vector<gd::GameObject*>& moneyIcons() const { return _moneyIcons; }

  // [SECTION] Editor fields.
  gd::RectTransform* cover = nullptr;
  std::vector<gd::Button*> claimButtons;
  std::string moneyTemplatePath;  // content field "moneyTemplate": the icon's template
  std::shared_ptr<const gd::Prefab> moneyTemplate;
  gd::GameObject* parentObject = nullptr;
  gd::GameObject* spawnPoint = nullptr;
  gd::GameObject* targetPoint = nullptr;
  float spreadingPower = 250;  // radius of the spray: canvas pixels for UI points, world units otherwise
  std::vector<gd::RectTransform*> successItems;
  std::vector<gd::RectTransform*> failedItems;
  gd::Text* raceTimeText = nullptr;  // "TIME 12.34 s"
  gd::Text* marginText = nullptr;    // "WON BY 0.62 s" / "LOST BY 1.20 s"
  gd::Text* moneyText = nullptr;     // "EARNED +$120  SPENT -$80", and the claim's bonus after a win
  gd::Text* coachText = nullptr;     // what the late shifts cost
  gd::Color wonMarginColor{0.73f, 0.96f, 0.79f, 1};
  gd::Color lostMarginColor{1.0f, 0.67f, 0.57f, 1};

  static void Read(EndMenuView& view, gd::FieldReader& fields);

  void Awake() override;

 private:
  void WriteRaceFigures(bool won);
  void CreateMoneyEffectPool();
  gd::GameObject* MakeMoneyIcon();

  int moneyEffectObjectPoolSize = 30;
  std::deque<gd::GameObject*> moneyEffectObjects;
  std::vector<gd::GameObject*> _moneyIcons;  // every icon made, idle or flying
  bool _poolBuilt = false;
};

}  // namespace game
