// Lays out one display stand per car of the catalogue in a row far from the track. Stand-in: it keeps what the
// injection hands it and starts with no stands; the row is built with the showroom.
#pragma once

#include <vector>

#include "platform/scene/Component.h"

namespace game {

class AssetManager;
class LevelPoolManager;
class ShowroomObject;

class ShowroomManager : public gd::Component {
 public:
  void OnInitialize(AssetManager* assetManager, LevelPoolManager* levelPoolManager);
  // Starts with an empty list of stands.
  void Init();

  const std::vector<ShowroomObject*>& showroomObjects() const { return _showroomObjects; }
  bool initialized() const { return _initialized; }

 private:
  AssetManager* _assetManager = nullptr;
  LevelPoolManager* _levelPoolManager = nullptr;
  std::vector<ShowroomObject*> _showroomObjects;
  bool _initialized = false;
};

}  // namespace game
