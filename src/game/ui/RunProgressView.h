// The run's progress bar under the header: from the start tap until the runner reaches the finish platform it fills
// from the start of the track to the finish. When the run ends at the finish it shows full for a moment, then goes;
// any other end of the run (a restart) puts it away at once. Display only: it reads the runner and the track.
#pragma once

#include "platform/scene/Component.h"

namespace gd {
class FieldReader;
class GameObject;
class Image;
}  // namespace gd

namespace game {

class CharacterBase;
class LevelGenerator;

class RunProgressView : public gd::Component {
 public:
  // How far along the run a runner at `z` is: 0 at `start`, 1 at `end` (clamped; 0 for an empty run).
  static float Progress(float start, float z, float end);

  // [SECTION] Editor fields.
  gd::GameObject* bar = nullptr;  // shown during the run
  gd::Image* fill = nullptr;      // a filled image, its amount the progress
  float lingerAtFinish = 0.6f;    // seconds the full bar stays once the finish is reached

  static void Read(RunProgressView& view, gd::FieldReader& fields);
  void LateUpdate() override;

  bool shown() const;
  float progress() const { return _shownProgress; }

 private:
  void Show(bool shown);

  CharacterBase* _runner = nullptr;
  LevelGenerator* _generator = nullptr;
  bool _running = false;
  float _shownProgress = 0;  // the furthest point of this run: a gate's push-back does not pull the bar back
  double _hideAt = -1;       // game time the lingering full bar goes; negative: none is lingering
};

}  // namespace game
