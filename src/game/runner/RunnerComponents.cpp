#include "game/runner/RunnerComponents.h"

#include "game/runner/CharacterModelController.h"

namespace game {

// The movement and input controllers are added by the character at start-up, so only the model switcher is content.
void RegisterRunnerComponents(gd::ComponentRegistry& registry) {
  registry.Register<CharacterModelController>("CharacterModelController", CharacterModelController::Read);
}

}  // namespace game
