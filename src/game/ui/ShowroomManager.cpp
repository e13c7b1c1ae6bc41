#include "game/ui/ShowroomManager.h"

namespace game {

void ShowroomManager::OnInitialize(AssetManager* assetManager, LevelPoolManager* levelPoolManager) {
  _assetManager = assetManager;
  _levelPoolManager = levelPoolManager;
}

void ShowroomManager::Init() {
  _showroomObjects.clear();
  _initialized = true;
}

}  // namespace game
