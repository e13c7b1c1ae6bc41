// Stand-in for the player's character until it is built: the generator starts the tutorial on it.
#pragma once

#include "game/level/CharacterBase.h"

namespace game {

class PlayerCharacter : public CharacterBase {
 public:
  void StartTutorial() { ++tutorialStarts; }

  int tutorialStarts = 0;  // how often the tutorial was asked for
};

}  // namespace game
