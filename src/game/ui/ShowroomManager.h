// Lays out one display stand per car of the catalogue in a row far from the track: a "ShowroomHolder" child at
// (400, 0, 0) and stand i at (408 + 8 i, 0, 0) with the default spacing. The row is built once, by Init at
// start-up, and handed to the scene's showroom browser (ShowroomView) with its first stand current.
#pragma once

#include <vector>

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {
class Transform;
}

namespace game {

class AssetManager;
class LevelPoolManager;
class ShowroomObject;

class ShowroomManager : public gd::Component {
 public:
  void OnInitialize(AssetManager* assetManager, LevelPoolManager* levelPoolManager);
  // Starts an empty stand list, builds the holder and the row, and hands the row to the browser.
  void Init();
  // Every stand inactive.
  void DeactivateShowroomObjects();

  const std::vector<ShowroomObject*>& showroomObjects() const { return _showroomObjects; }
  gd::Transform* holder() const { return _holder; }
  bool initialized() const { return _initialized; }

 private:
  void CreateHolder();
  void GenerateShowroom();
  void ShowFirstOffer(ShowroomObject& stand) const;
  // Puts the object at lastPosition, moves it by increaseAmount * spawnDirection (per axis) along its own axes,
  // and writes where it ended up back into lastPosition.
  static void UpdateObjectPosition(gd::Transform& transform, gd::Vector3& lastPosition, gd::Vector3 increaseAmount,
                                   gd::Vector3 spawnDirection);

  AssetManager* _assetManager = nullptr;
  LevelPoolManager* _levelPoolManager = nullptr;
  gd::Vector3 _startPosition{400, 0, 0};
  gd::Vector3 _spawnDirection{1, 0, 0};
  gd::Vector3 _increaseAmount{8, 8, 8};
  std::vector<ShowroomObject*> _showroomObjects;
  gd::Transform* _holder = nullptr;
  bool _initialized = false;
};

}  // namespace game
