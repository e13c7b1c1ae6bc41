/*
 * Fills car and nitrous records from JSON, treating each field as optional.
 */
#include "game/state/CarComponents.h"

#include "platform/scene/FieldReader.h"

namespace game {

void ReadNitrous(gd::FieldReader& fields, Nitrous& out) {
  fields.Read("factor", out.factor);
  fields.Read("durationInSeconds", out.durationInSeconds);
}

void ReadCarComponents(gd::FieldReader& fields, CarComponents& out) {
  fields.Read("enginePower", out.enginePower);
  fields.Read("gearTransmissionTimes", out.gearTransmissionTimes);
  fields.Read("speedRatioByGear", out.speedRatioByGear);
  fields.Read("speedByGear", out.speedByGear);
  fields.Read("gearTransmissionFactor", out.gearTransmissionFactor);
  fields.Read("turbo", out.turbo);
  fields.Read("intake", out.intake);
  fields.Read("weight", out.weight);
  fields.Read("tireQuality", out.tireQuality);
  // Without this check an absent object would be read as a child. When present, it changes only
  // the members it names: with just "factor" given, durationInSeconds keeps its earlier value.
  if (fields.Has("nitrous")) {
    gd::FieldReader nitrous = fields.Child("nitrous");  // reports a value that is not an object
    ReadNitrous(nitrous, out.nitrous);
  }
}

}  // namespace game
