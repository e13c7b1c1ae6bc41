// The developer overlays (frame rate, test speedometer, level and memory readout) are off in a normal start; the
// command line's --dev-overlays turns them on through this call.
#pragma once

namespace gd {
class Scene;
}

namespace game {

// Activates the screen object of every PlayerView, TechStatsView and SpeedometerTest in the scene.
void ShowDeveloperOverlays(gd::Scene& scene);

}  // namespace game
