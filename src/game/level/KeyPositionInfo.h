// Where one key lies on the track, in percent of the collectible stretch.
#pragma once

namespace game {

struct KeyPositionInfo {
  float lengthPercent = 0;  // along the stretch: 0 at its start, 100 at its end
  float widthPercent = 0;   // across the platform: 0 at the left edge, 100 at the right edge
};

}  // namespace game
