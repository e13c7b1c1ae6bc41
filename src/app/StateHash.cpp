/*
 * Folds the parts of the game state that a replay must reproduce into one 32-bit number, and can
 * put that state into words for a message. Both Hash and Describe first call Refresh, which looks
 * the scene objects up again only when the scene's version has changed. Money comes from the
 * player record's shared instance, not from the scene.
 */
#include "app/StateHash.h"

#include <cstdio>
#include <cstring>

#include "game/base/LevelPhase.h"
#include "game/core/CharacterBase.h"
#include "game/racing/CarBase.h"
#include "game/state/PlayerData.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace app {
namespace {

// FNV-1a, 32 bits: small, and the same on every compiler and in WebAssembly.
struct Fnv {
  std::uint32_t value = 2166136261u;
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 16777619u;
  }
  void U32(std::uint32_t v) { Bytes(&v, sizeof v); }
  void Float(float f) {
    // Copying the bits makes the comparison exact: even 0.0 and -0.0 hash differently.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    U32(bits);
  }
  void Position(const gd::Vector3& p) {
    Float(p.x);
    Float(p.y);
    Float(p.z);
  }
};

gd::Vector3 PositionOf(const gd::GameObject* o) { return o ? o->transform().position() : gd::Vector3{}; }

}  // namespace

// The cached pointers are plain ones, good only while the scene's version stays the same, so every
// use of them must come after this call. The initial version of all ones makes the first call do
// the lookup.
void StateHasher::Refresh() {
  if (_scene->version() == _sceneVersion) return;
  _sceneVersion = _scene->version();
  _runner = _scene->Find("Character");  // the object a recording's end names the runner by
  _character = _scene->FindObjectOfType<game::CharacterBase>(true);
  _cars = _scene->FindObjectsOfType<game::CarBase>(true);
}

// The order and choice of values are part of the recording format: changing either makes existing
// recordings differ from their replays.
std::uint32_t StateHasher::Hash() {
  Refresh();
  Fnv h;
  h.Position(PositionOf(_runner));
  h.U32(static_cast<std::uint32_t>(_cars.size()));
  for (const game::CarBase* car : _cars) {
    // Without this flag, a car switched off without moving would leave the hash unchanged.
    h.U32(car->gameObject()->activeInHierarchy() ? 1 : 0);
    h.Position(PositionOf(car->gameObject()));
  }
  h.U32(static_cast<std::uint32_t>(game::PlayerData::Instance().money));
  h.U32(static_cast<std::uint32_t>(_character ? _character->Phase() : game::LevelPhase::LOADING));
  return h.value;
}

std::string StateHasher::Describe() {
  Refresh();
  const gd::Vector3 at = PositionOf(_runner);
  int inPlay = 0;
  for (const game::CarBase* car : _cars) inPlay += car->gameObject()->activeInHierarchy() ? 1 : 0;
  const game::LevelPhase phase = _character ? _character->Phase() : game::LevelPhase::LOADING;
  char line[200];
  // Nine significant digits are enough to tell any two floats apart, so positions that differ by
  // one bit also read differently here.
  std::snprintf(line, sizeof line, "runner (%.9g, %.9g, %.9g), money %d, phase %s, %d cars in play", at.x, at.y, at.z,
                game::PlayerData::Instance().money, std::string(game::LevelPhaseName(phase)).c_str(), inPlay);
  return line;
}

}  // namespace app
