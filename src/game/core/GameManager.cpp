/*
 * Runs the start-up sequence on the five game objects that the installer hands over through
 * OnInitialize. Start sets the frame rate and the render quality, then brings up the SDKs, and
 * only then initialises the game objects, so the analytics are ready before the first level event.
 * A missing collaborator is logged and skipped, and the others still start.
 */
#include "game/core/GameManager.h"

#include <string>

#include "game/base/CallTrace.h"
#include "game/core/CharacterBase.h"
#include "game/level/LevelGenerator.h"
#include "game/services/AnalyticEventManager.h"
#include "game/state/GameConfig.h"
#include "game/state/PlayerData.h"
#include "game/ui/MenuManager.h"
#include "game/ui/PlayerView.h"
#include "game/ui/ShowroomManager.h"
#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/render/RenderQuality.h"
#include "platform/time/Time.h"

namespace game {

void GameManager::OnInitialize(CharacterBase* characterBase, LevelGenerator* levelGenerator, PlayerView* playerView,
                               MenuManager* menuManager, ShowroomManager* showroomManager) {
  // Only keeps the pointers; a null one is accepted here and dealt with in InitGame.
  _mainCharacter = characterBase;
  _levelGenerator = levelGenerator;
  _playerView = playerView;
  _menuManager = menuManager;
  _showroomManager = showroomManager;
}

void GameManager::Start() {
  // Set as the sequence begins, so started() does not tell whether the steps below have finished.
  _started = true;
  CallTrace::Record("GameManager.Start");
  gd::CurrentTime().targetFrameRate = kTargetFrameRate;
  ApplyStoredRenderQuality();
  InitSDKs();
  InitGame();
}

// The saved value is a position in pipelineAssets, not a quality level. With pipelineAssets {2, 0,
// 1} and a stored index of 0, the level set is 2.
void GameManager::ApplyStoredRenderQuality() {
  const PlayerData& player = PlayerData::Instance();
  // On the first start nothing is stored yet: the benchmark chooses during the first level's generation.
  if (!player.isPerformanceMeasured) return;
  const std::vector<int>& assets = GameConfig::Instance().pipelineAssets;
  int index = player.renderPipelineIndex;
  // The list can become shorter than it was when the index was saved: index 3 with three entries
  // is refused, and so is a negative index, which the cast below would turn into a huge one.
  if (index < 0 || index >= static_cast<int>(assets.size())) {
    gd::Log::Error("GameManager: the stored render quality index " + std::to_string(index) +
                   " is not in the configuration's pipelineAssets (" + std::to_string(assets.size()) +
                   " entries); the render quality stays as it is");
    return;
  }
  CallTrace::Record("RenderQuality " + std::to_string(assets[static_cast<std::size_t>(index)]));
  gd::RenderQuality::Instance().SetQualityLevel(assets[static_cast<std::size_t>(index)]);
}

void GameManager::InitSDKs() {
  CallTrace::Record("GameManager.InitSDKs");
  // The callback reads the SDK's state when it runs, through this object, which must still exist
  // then.
  _socialSdk.Init([this] {
    gd::Log::Message(std::string("Social SDK initialized: ") + (_socialSdk.IsInitialized() ? "true" : "false"));
  });
  _adMediation.SetSdkKey(GameConfig::Instance().AdMediationSdkKey());
  _adMediation.InitializeSdk();
  _gameAnalytics.Initialize();
  // Once per run, with the analytics services up; this also creates the analytics manager before any level event.
  AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_GAME_START);
}

void GameManager::InitGame() {
  CallTrace::Record("PlayerData.UpdateLastOnlineDate");
  PlayerData::Instance().UpdateLastOnlineDate();
  if (!_mainCharacter || !_playerView || !_levelGenerator || !_menuManager || !_showroomManager) {
    gd::Log::Error(
        "GameManager: start-up without all five collaborators; check GameInstaller's references in the "
        "scene (missing ones are skipped)");
  }
  // The runner goes first, so that its reactions to level events are subscribed before the
  // generator starts.
  if (_mainCharacter) {
    CallTrace::Record("CharacterBase.Init");
    _mainCharacter->Init();
  }
  if (_playerView) {
    CallTrace::Record("PlayerView.Init");
    _playerView->Init();
  }
  if (_levelGenerator) {
    CallTrace::Record("LevelGenerator.Init");
    _levelGenerator->Init();
  }
  if (_menuManager) {
    CallTrace::Record("MenuManager.Init");
    _menuManager->Init();
  }
  if (_showroomManager) {
    CallTrace::Record("ShowroomManager.Init");
    _showroomManager->Init();
  }
}

}  // namespace game
