// One race car model of the catalogue, identified by (tierType, id).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/level/TierType.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"

namespace game {

struct RaceCarTemplate {
  TierType tierType = TierType::A;
  std::int32_t id = 0;  // number within its tier, from 0 (see CarData::GenerateInfos)
  std::string name;     // the name of the model's template object
  std::shared_ptr<const gd::Prefab> modelTemplate;
  gd::GameObject* spawnedCar = nullptr;  // a copy made by whoever places the car; empty in the catalogue
};

}  // namespace game
