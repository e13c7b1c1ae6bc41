/*
 * Maps a path direction to its unit vector and derives the length of one path step from the
 * configuration.
 */
#include "game/level/PathSection.h"

#include "game/state/GameConfig.h"

namespace game {

gd::Vector3 ToVector(PathDirectionType direction) {
  switch (direction) {
    case PathDirectionType::FORWARD:
      return gd::Vector3::Forward();
    case PathDirectionType::RIGHT:
      return gd::Vector3::Right();
    case PathDirectionType::LEFT:
      return gd::Vector3::Left();
    case PathDirectionType::DOWN:
      return gd::Vector3::Down();
    case PathDirectionType::UP:
      return gd::Vector3::Up();
  }
  // Reached only with a value outside the enum, for instance one cast from an integer; it yields
  // no direction at all.
  return gd::Vector3::Zero();
}

// The divisor must not be 0; a resolution of 4 makes the step a quarter of the node distance.
float PathSection::StepDistance() const { return GameConfig::Instance().defaultNodeDistance / resolution; }

}  // namespace game
