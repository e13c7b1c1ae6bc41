/*
 * Switches on the developer overlays of a scene, one component type after another.
 */
#include "game/ui/DeveloperOverlays.h"

#include "game/ui/PlayerView.h"
#include "game/ui/SpeedometerTest.h"
#include "game/ui/TechStatsView.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {
namespace {

template <class T>
void ShowAll(gd::Scene& scene) {
  // The overlays start switched off, so the search passes true to reach inactive objects too.
  for (T* overlay : scene.FindObjectsOfType<T>(true)) overlay->gameObject()->SetActive(true);
}

}  // namespace

void ShowDeveloperOverlays(gd::Scene& scene) {
  ShowAll<PlayerView>(scene);
  ShowAll<TechStatsView>(scene);
  ShowAll<SpeedometerTest>(scene);
}

}  // namespace game
