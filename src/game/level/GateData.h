// One part gate of a level section.
#pragma once

#include "game/level/LevelEnums.h"

namespace game {

struct GateData {
  GatePosition positionInSection = GatePosition::CLOSE_RIGHT;
  CarPieceType pieceType = CarPieceType::ENGINE;
  PieceQuality pieceQuality = PieceQuality::HIGH;
  PieceBrand brand = PieceBrand::ALFA_ROMEO;
  float pieceValue = 0;  // added to the car value of its kind; its integer part counts into the level's total power
  float gatePrice = 0;   // in level money
  bool showDescription = false;
};

}  // namespace game
