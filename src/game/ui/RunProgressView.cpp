/*
 * Drives the run's progress bar from the runner's level phase, read once per frame in LateUpdate.
 * _running remembers whether the last frame was in the run, which makes the start and the end of a
 * run visible as changes. _hideAt carries the bar past the finish for a short while.
 */
#include "game/ui/RunProgressView.h"

#include <algorithm>

#include "game/core/PlayerCharacter.h"
#include "game/level/LevelGenerator.h"
#include "platform/engine/Current.h"
#include "platform/time/Time.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"

namespace game {

void RunProgressView::Read(RunProgressView& view, gd::FieldReader& fields) {
  fields.ReadRef("bar", view.bar);
  fields.ReadRef("fill", view.fill);
  fields.Read("lingerAtFinish", view.lingerAtFinish);
}

float RunProgressView::Progress(float start, float z, float end) {
  const float length = end - start;
  // Written as a negation so that a NaN length also gives 0, besides the zero or negative one.
  if (!(length > 0)) return 0;
  return std::clamp((z - start) / length, 0.0f, 1.0f);
}

bool RunProgressView::shown() const { return bar && bar->activeSelf(); }

void RunProgressView::Show(bool shown) {
  if (bar && bar->activeSelf() != shown) bar->SetActive(shown);
}

void RunProgressView::LateUpdate() {
  // Found on first use: the view needs no wiring from the start-up.
  if (!_runner) _runner = gameObject()->scene().FindObjectOfType<PlayerCharacter>(true);
  if (!_generator) _generator = gameObject()->scene().FindObjectOfType<LevelGenerator>(true);
  if (!_runner || !_generator) {
    Show(false);
    return;
  }
  const double now = gd::CurrentTime().time;
  const LevelPhase phase = _runner->Phase();
  if (phase == LevelPhase::RUN) {
    if (!_running) _shownProgress = 0;  // a new run
    _running = true;
    // Drops a linger left over from the run before.
    _hideAt = -1;
    _shownProgress = std::max(
        _shownProgress,
        Progress(_generator->RunStartZ(), _runner->transform()->position().z, _generator->RunEndZ()));
  } else if (_running) {
    // This branch is taken once, on the first frame after the run.
    _running = false;
    // Reaching the finish is worth seeing: the bar shows full for a moment. A restart just clears it.
    if (phase == LevelPhase::PLATFORM) {
      // The last frame of the run may have measured a little short of the end, say 0.98.
      _shownProgress = 1;
      _hideAt = now + lingerAtFinish;
    }
  }
  if (fill) fill->SetFillAmount(_shownProgress);
  // After a restart _hideAt is still -1, so the bar goes in the same frame. A finish at 12.0 with
  // the default linger shows it until 12.6.
  Show(_running || (_hideAt >= 0 && now < _hideAt));
}

}  // namespace game
