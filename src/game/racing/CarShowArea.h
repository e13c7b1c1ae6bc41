// One stand of the result platform, authored with it: a car on offer (behind its selector ring) or the opponent's.
#pragma once

namespace gd {
class GameObject;
class WorldText;
}  // namespace gd

namespace game {

struct CarShowArea {
  bool isOpponent = false;
  gd::WorldText* basePowerText = nullptr;  // the car's power; its parent's parent is the stand's display object
  gd::WorldText* addPowerText = nullptr;   // the power the collected parts add
  gd::WorldText* priceText = nullptr;
  gd::GameObject* spawnPoint = nullptr;  // where the model stands; its parent carries the stand's CarSelector
};

}  // namespace game
