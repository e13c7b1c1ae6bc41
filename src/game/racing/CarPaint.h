// A car model's paint: the colour its "Body" part is drawn in, shared by every part authored in the same colour
// (a roof, a nose, fenders). Used to keep the opponent's paint apart from the player's.
#pragma once

#include <utility>
#include <vector>

#include "platform/math/Vector.h"

namespace gd {
class Renderer;
class Transform;
}  // namespace gd

namespace game {

// Two paints closer than this read as the same car at a glance.
inline constexpr float kDistinctPaint = 0.4f;

// The drawn colour of the first active part named "Body" below `car`; white when there is none.
gd::Color BodyPaint(const gd::Transform& car);
// Distance between two colours' red, green and blue (0 the same, about 1.7 black against white).
float PaintDistance(gd::Color a, gd::Color b);
// The first of `paints` at least kDistinctPaint from every colour in `avoid`; when none is, the one whose nearest
// colour in `avoid` is farthest. White when `paints` is empty.
gd::Color DistinctPaint(const std::vector<gd::Color>& paints, const std::vector<gd::Color>& avoid);

// What a repaint changed, to put it back.
using PaintUndo = std::vector<std::pair<gd::Renderer*, gd::Color>>;
// Every active part below `car` drawn in its body paint is tinted `paint` (its material's colour taken out).
void Repaint(gd::Transform& car, gd::Color paint, PaintUndo& undo);
void UndoRepaint(PaintUndo& undo);

}  // namespace game
