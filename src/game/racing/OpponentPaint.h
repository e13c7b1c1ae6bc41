// Keeps the opponent's car in a paint of its own: at each level's start, if the opponent's model looks like one of
// the cars on offer (the same model, or a near paint), it is repainted in the first of the car paints that none of
// them is close to. The paint is taken off again at the next level's start, before the copies are painted anew.
// Sits on the result platform beside its controller.
#pragma once

#include "game/racing/CarPaint.h"
#include "platform/scene/Component.h"

namespace game {

class ResultPlatformController;

class OpponentPaint : public gd::Component {
 public:
  // Looks at the cars on offer and paints the opponent; called at each level's start.
  void Paint();

  void Start() override;

  int paintCount = 10;  // the car paints tried, MAT_CarColorVariant_1 ... _paintCount

 private:
  ResultPlatformController* _platform = nullptr;
  PaintUndo _undo;
  bool _subscribed = false;
};

}  // namespace game
