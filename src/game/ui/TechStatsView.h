// Developer overlay: the frame rate, from a smoothed frame duration. It runs while its screen object is active,
// which a normal start leaves off.
#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace gd {
class FieldReader;
class Text;
}  // namespace gd

namespace game {

class TechStatsView : public gd::Component {
 public:
  gd::Text* fpsText = nullptr;
  float avg = 0;  // smoothed frame duration in unscaled seconds

  // 1 / avg rounded to a whole number; no digits when that is 0 (or when nothing has been measured).
  static std::string FormatFps(float averageFrameSeconds);

  static void Read(TechStatsView& view, gd::FieldReader& fields);
  void Update() override;
};

}  // namespace game
