#include "game/state/CarComponents.h"

#include "platform/scene/FieldReader.h"

namespace game {

void ReadNitrous(gd::FieldReader& fields, Nitrous& out) {
  fields.Read("factor", out.factor);
  fields.Read("durationInSeconds", out.durationInSeconds);
}

// A part's value: with the configuration's effects (at most 100 each) a car's power stays far inside an int.
constexpr float kMaxPart = 1000000;

void ReadCarComponents(gd::FieldReader& fields, CarComponents& out) {
  fields.ReadWithin("enginePower", out.enginePower, -kMaxPart, kMaxPart);
  fields.Read("gearTransmissionTimes", out.gearTransmissionTimes);
  fields.Read("speedRatioByGear", out.speedRatioByGear);
  fields.Read("speedByGear", out.speedByGear);
  fields.Read("gearTransmissionFactor", out.gearTransmissionFactor);
  fields.ReadWithin("turbo", out.turbo, -kMaxPart, kMaxPart);
  fields.ReadWithin("intake", out.intake, -kMaxPart, kMaxPart);
  fields.ReadWithin("weight", out.weight, -kMaxPart, kMaxPart);
  fields.ReadWithin("tireQuality", out.tireQuality, -kMaxPart, kMaxPart);
  if (fields.Has("nitrous")) {
    gd::FieldReader nitrous = fields.Child("nitrous");  // reports a value that is not an object
    ReadNitrous(nitrous, out.nitrous);
  }
}

}  // namespace game
