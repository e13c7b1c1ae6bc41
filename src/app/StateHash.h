// A frame's state in one number, for recorded plays: the runner's position, each race car's position and whether it
// is in play, the player's money and the level's phase. The recorder keeps it after every frame and the replay
// makes its own, so a replay that goes another way names the first frame it parts at, not only that the end differs.
//
// Floats are hashed by their bits: the browser build and the native one reach the same bits on the same play.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gd {
class GameObject;
class Scene;
}  // namespace gd

namespace game {
class CarBase;
class CharacterBase;
}  // namespace game

namespace app {

class StateHasher {
 public:
  explicit StateHasher(gd::Scene& scene) : _scene(&scene) {}

  std::uint32_t Hash();
  // The values Hash reads, for a message: "runner (x, y, z), money m, phase p, n cars in play".
  std::string Describe();

 private:
  // Finds the runner and the cars again when the scene has made or lost objects since the last look.
  void Refresh();

  gd::Scene* _scene;
  std::uint64_t _sceneVersion = ~0ull;
  gd::GameObject* _runner = nullptr;
  game::CharacterBase* _character = nullptr;
  std::vector<game::CarBase*> _cars;
};

}  // namespace app
