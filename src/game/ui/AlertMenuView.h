// The one-line alert that slides over the screen ("NOT ENOUGH KEYS"): the carrier slides from startYPos to endYPos
// in half of totalDuration while the label fades in and out; after three quarters of totalDuration the label is
// hidden and the carrier is back at startYPos. A new alert during a running one starts a second slide. The label
// sits on a solid plate that fades with it, with an optional second line of detail (the counts behind a refusal).
#pragma once

#include <string>
#include <string_view>

#include "game/base/GameStatics.h"
#include "platform/scene/Component.h"

namespace gd {
class FieldReader;
class Image;
class RectTransform;
class Text;
}  // namespace gd

namespace game {

class AlertMenuView : public gd::Component {
 public:
  // The first alert view created; nullptr when the scene has none.
  static AlertMenuView* Instance() { return instance; }

  void AlertPlayer(std::string_view text, std::string_view detail = {});

  // Read-outs: the last alert and how many were asked for.
  std::string lastAlert;
  std::string lastDetail;
  int alertCount = 0;

  // [SECTION] Editor fields.
  gd::Text* alertText = nullptr;
  gd::RectTransform* alertRect = nullptr;
  gd::Text* detailText = nullptr;  // optional, under the label
  gd::Image* plate = nullptr;      // optional backing; at full alpha it shows plateAlpha
  float plateAlpha = 0.92f;
  float startYPos = 0;
  float endYPos = 0;
  float totalDuration = 2;

  static void Read(AlertMenuView& view, gd::FieldReader& fields);
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline AlertMenuView* instance = nullptr;
  static inline StaticReset _reset{[] { instance = nullptr; }};
};

}  // namespace game
