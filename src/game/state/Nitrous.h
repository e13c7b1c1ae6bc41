// A car's nitrous part: as a car's own values the boost and its length; as collected bonuses, percentages.
#pragma once

namespace gd {
class FieldReader;
}

namespace game {

struct Nitrous {
  float factor = 0;             // speed multiplier while the boost burns (or its bonus, percent)
  float durationInSeconds = 0;  // length of the boost (or its bonus, percent)

  bool operator==(const Nitrous&) const = default;
};

// Reads "factor" and "durationInSeconds"; absent fields keep their value, wrong types are reported to `fields`.
void ReadNitrous(gd::FieldReader& fields, Nitrous& out);

}  // namespace game
