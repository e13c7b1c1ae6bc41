// Keeps the opponent's car in a paint of its own: after each level's generation (and at its start), if the
// opponent's model looks like one of the cars on offer (the same model, or a near paint), it is repainted in the
// first of the car paints that none of them is close to. The last paint is always taken off first, so a copy that
// serves on a stand next shows its own.
// Sits on the result platform beside its controller.
#pragma once

#include "game/racing/CarPaint.h"
#include "platform/scene/Component.h"

namespace game {

class ResultPlatformController;

class OpponentPaint : public gd::Component {
 public:
  // Takes the last paint off, looks at the cars on offer and paints the opponent if it must.
  void Paint();

  void Start() override;

  int paintCount = 10;  // the car paints tried, MAT_CarColorVariant_1 ... _paintCount

 private:
  ResultPlatformController* _platform = nullptr;
  PaintUndo _undo;
  bool _subscribed = false;
};

}  // namespace game
