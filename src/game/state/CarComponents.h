// The technical values of a car. The same record is a car's own values (a race car, a catalogue entry, an authored
// level record) or, for the collected record of a run, the percentages that bought parts add to the chosen car.
//
// Records hold their arrays and their nitrous by value: a copy never shares anything with its source, so changing a
// run-time record can never reach the authored record it was taken from.
#pragma once

#include <vector>

#include "game/state/Nitrous.h"

namespace gd {
class FieldReader;
}

namespace game {

struct CarComponents {
  float enginePower = 0;
  std::vector<float> gearTransmissionTimes;  // shift duration per gear; its length is the number of gears
  std::vector<float> speedRatioByGear;       // target speed per gear, percent of the power figure
  std::vector<float> speedByGear;            // target speed per gear, filled when the race starts
  float gearTransmissionFactor = 0;          // collected only: percent by which shift durations shrink
  float turbo = 0;
  float intake = 0;
  float weight = 0;
  float tireQuality = 0;
  Nitrous nitrous;

  bool operator==(const CarComponents&) const = default;
};

// Reads a record written with the field names above ("nitrous" as an object). Absent fields keep their value;
// wrong types are reported to `fields` with the file and JSON path.
void ReadCarComponents(gd::FieldReader& fields, CarComponents& out);

}  // namespace game
