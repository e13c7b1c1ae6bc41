/*
 * Keeps a running average of the frame duration and writes its inverse to the label each frame.
 */
#include "game/ui/TechStatsView.h"

#include <cmath>

#include "platform/engine/Current.h"
#include "platform/scene/FieldReader.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"

namespace game {

void TechStatsView::Read(TechStatsView& view, gd::FieldReader& fields) { fields.ReadRef("fpsText", view.fpsText); }

std::string TechStatsView::FormatFps(float averageFrameSeconds) {
  // Written as a negation so that NaN is turned away too.
  if (!(averageFrameSeconds > 0)) return "";
  double fps = std::round(1.0 / static_cast<double>(averageFrameSeconds));
  // An average above 2 s rounds to 0 and shows as blank.
  if (!std::isfinite(fps) || fps == 0) return "";
  return std::to_string(static_cast<long long>(fps));
}

void TechStatsView::Update() {
  const gd::Time& time = gd::CurrentTime();
  // The frame's real length: a paused game (time scale 0) still has frames.
  float frame = time.timeScale > 0 ? time.deltaTime / time.timeScale : time.unscaledDeltaTime;
  // Moves 3% of the way to the new frame, so a single slow frame barely shows.
  avg += (frame - avg) * 0.03f;
  if (fpsText) fpsText->text = FormatFps(avg);
}

}  // namespace game
