// Marks one part model of a gate with the kind of part it shows. The models of one look share one parent.
#pragma once

#include "game/level/LevelEnums.h"
#include "platform/scene/Component.h"

namespace game {

class GateObject : public gd::Component {
 public:
  CarPieceType carPieceType = CarPieceType::ENGINE;
};

}  // namespace game
