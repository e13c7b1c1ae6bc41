#include "game/ui/PlayerView.h"

#include "game/core/CallTrace.h"
#include "game/core/CharacterBase.h"
#include "game/level/LevelEnumNames.h"
#include "game/level/LevelGenerator.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/ui/Text.h"

namespace game {

void PlayerView::OnInitialize(CharacterBase* characterBase, LevelGenerator* levelGenerator) {
  _mainCharacter = characterBase;
  _levelGenerator = levelGenerator;
}

void PlayerView::Init() {
  if (!_mainCharacter || !_levelGenerator) {
    gd::Log::Error("PlayerView: Init before OnInitialize handed over the character and the level generator");
    return;
  }
  CharacterEventManager* events = _mainCharacter->GetEventManager();
  events->SubscribeEvent(CharacterEventType::ON_START, [this] {
    CallTrace::Record("PlayerView.UpdatePlayerInfo");
    UpdatePlayerInfo();
  });
  events->SubscribeEvent(CharacterEventType::ON_DEATH, [this] {
    CallTrace::Record("PlayerView.UpdatePlayerInfo");
    UpdatePlayerInfo();
  });
  _levelGenerator->OnLevelGenerated.Add(this, [this](const Level& level) { UpdateLevelInfo(level); });
}

void PlayerView::UpdateLevelInfo(const Level& level) {
  if (!_levelInfo) return;
  _levelInfo->text = "Index: " + std::to_string(level.LevelIndex) + " | Length: " + ToString(level.LevelLength) +
                     " | Difficulty: " + ToString(level.LevelDifficulty);
}

void PlayerView::UpdatePlayerInfo() {
  if (!_playerInfo) return;
  _playerInfo->text = "Memory Usage: " + std::to_string(gd::memory::CurrentBytes()) + " bytes";
}

void PlayerView::LateUpdate() { UpdatePlayerInfo(); }

}  // namespace game
