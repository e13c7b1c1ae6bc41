// The opponent's race car: runs the automatic race through all its gears and moves every physics step from its
// ON_RACE until the finish line.
#pragma once

#include "game/racing/CarBase.h"

namespace game {

class CarActionController;

class OpponentCar : public CarBase {
 public:
  void Init() override;

  CarActionController* actionController() const { return _carActionController; }

 private:
  void SubscribeControllerEvents();

  CarActionController* _carActionController = nullptr;
};

}  // namespace game
