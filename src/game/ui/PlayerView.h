// A developer overlay: the level just generated and the memory the game has allocated.
#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/Component.h"

namespace gd {
class Text;
}

namespace game {

class CharacterBase;
class LevelGenerator;
struct Level;

class PlayerView : public gd::Component {
 public:
  void OnInitialize(CharacterBase* characterBase, LevelGenerator* levelGenerator);
  // Subscribes to the character's channel and to the generator's level-generated callbacks.
  void Init();

  // "Index: {0} | Length: {1} | Difficulty: {2}".
  void UpdateLevelInfo(const Level& level);
  // "Memory Usage: " and the bytes in use.
  void UpdatePlayerInfo();

  void LateUpdate() override;

  gd::Text* _levelInfo = nullptr;
  gd::Text* _playerInfo = nullptr;

 private:
  CharacterBase* _mainCharacter = nullptr;
  LevelGenerator* _levelGenerator = nullptr;
};

}  // namespace game
