#include "game/racing/OpponentPaint.h"

#include "game/core/CharacterBase.h"
#include "game/level/LevelPoolManager.h"
#include "game/racing/CarBase.h"
#include "game/racing/ResultPlatformController.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

void OpponentPaint::Start() {
  _platform = gameObject()->GetComponent<ResultPlatformController>();
  if (!_platform) {
    gd::Log::Error("OpponentPaint on \"" + gameObject()->name() + "\": needs a ResultPlatformController beside it");
    return;
  }
  if (_subscribed) return;
  auto* character = gameObject()->scene().FindObjectOfType<CharacterBase>(true);
  if (!character || !character->GetEventManager()) return;
  _subscribed = true;
  // Right after each generation (so a copy that moved from the opponent to a stand shows its own paint at once),
  // and again at the start, which is harmless: a paint is taken off before it is put on.
  character->GetEventManager()->SubscribeEvent(CharacterEventType::ON_LEVEL_GENERATED, [this] { Paint(); });
  character->GetEventManager()->SubscribeEvent(CharacterEventType::ON_START, [this] { Paint(); });
  Paint();  // the first level was generated before this platform's first frame
}

void OpponentPaint::Paint() {
  UndoRepaint(_undo);
  if (!_platform || !_platform->opponentCar) return;
  std::vector<gd::Color> offered;
  for (int i = 0; RaceCarTemplate* car = _platform->SelectableCar(i); ++i)
    if (car->spawnedCar) offered.push_back(BodyPaint(car->spawnedCar->transform()));
  gd::Transform& opponent = *_platform->opponentCar->transform();
  const gd::Color own = BodyPaint(opponent);
  bool clash = false;
  for (gd::Color paint : offered) clash = clash || PaintDistance(own, paint) < kDistinctPaint;
  if (!clash) return;
  std::vector<gd::Color> paints;
  auto* pools = gameObject()->scene().FindObjectOfType<LevelPoolManager>(true);
  for (int id = 1; pools && id <= paintCount; ++id)
    if (const gd::Material* material = pools->GetVariantMaterial(id)) paints.push_back(material->color);
  Repaint(opponent, DistinctPaint(paints, offered), _undo);
}

}  // namespace game
