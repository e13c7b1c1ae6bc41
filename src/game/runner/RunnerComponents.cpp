#include "game/runner/RunnerComponents.h"

#include "game/level/LevelEnumNames.h"
#include "game/runner/CharacterModelController.h"
#include "game/runner/Effector.h"
#include "game/runner/Gate.h"
#include "game/runner/GateObject.h"
#include "game/runner/Grain.h"
#include "game/runner/GraphicLineController.h"
#include "game/runner/KeyCollectible.h"
#include "game/runner/NutritiveCollectible.h"
#include "game/runner/ReductiveCollectible.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/FieldReader.h"

namespace game {

// The movement and input controllers are added by the character at start-up, so of the runner itself only the
// model switcher is content; the pick-ups, gates and grains are the catalogue's templates.
void RegisterRunnerComponents(gd::ComponentRegistry& registry) {
  registry.Register<CharacterModelController>("CharacterModelController", CharacterModelController::Read);
  // Both money pick-ups, the one that pays and the one that costs, author the same two references.
  const auto readMoneyPickup = [](auto& c, gd::FieldReader& f) {
    f.ReadRef("collectibleMesh", c.collectibleMesh);
    f.ReadRef("moneyCollectEffect", c.moneyCollectEffect);
  };
  registry.Register<NutritiveCollectible>("NutritiveCollectible", readMoneyPickup);
  registry.Register<ReductiveCollectible>("ReductiveCollectible", readMoneyPickup);
  registry.Register<KeyCollectible>("KeyCollectible", [](KeyCollectible& c, gd::FieldReader& f) {
    f.ReadRef("collectibleTransform", c.collectibleTransform);
    f.ReadRef("collectEffect", c.collectEffect);
  });
  registry.Register<Gate>("Gate", Gate::Read);
  registry.Register<GateObject>(
      "GateObject", [](GateObject& g, gd::FieldReader& f) { RequireEnumField(f, "carPieceType", g.carPieceType); });
  registry.Register<Effector>("Effector", Effector::Read);
  registry.Register<Grain>("Grain", [](Grain& g, gd::FieldReader& f) {
    f.Read("id", g.id);
    f.Read("isCloned", g.isCloned);
  });
  registry.Register<GraphicLineController>("GraphicLineController", [](GraphicLineController& line, gd::FieldReader& f) {
    float duration = line.duration;
    if (!f.Read("duration", duration)) return;
    if (duration > 0)
      line.duration = duration;
    else
      f.Error("duration", "must be above 0 seconds");
  });
}

}  // namespace game
