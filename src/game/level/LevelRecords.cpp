/*
 * Turns level JSON into records, checking each value as it is read. ReadLevelGenerationData is the
 * entry for a whole level and hands nested objects to the smaller readers, each through a
 * FieldReader of its own that knows its place in the file. Reading goes on after most problems, so
 * one pass can report several, and the record may then be partly filled. Its result comes from
 * comparing the length of the error list before and after, so a nested check needs only to report.
 */
#include "game/level/LevelRecords.h"

#include <string>

#include "game/level/LevelEnumNames.h"

namespace game {

namespace {

// Reads an array of objects, one element reader per object.
template <class T, class ReadOne>
void ReadObjects(gd::FieldReader& fields, std::string_view key, std::vector<T>& out, ReadOne readOne) {
  // A null from Raw leaves `out` as it was and reports nothing, which makes these arrays optional.
  const nlohmann::json* v = fields.Raw(key);
  if (!v) return;
  if (!v->is_array()) {
    fields.Error(key, "expected an array");
    return;
  }
  // Emptied only once the value is known to be an array, so a wrong type keeps the earlier
  // contents while a valid array replaces them.
  out.clear();
  out.reserve(v->size());
  for (std::size_t i = 0; i < v->size(); ++i) {
    // Where() is taken to start with the file name and two more characters, which are cut off
    // because the element's reader needs the bare path. For "a.json: keys", 6 + 2 characters go,
    // leaving "keys", and element 1 becomes "keys[1]".
    std::string path = fields.Where(key).substr(fields.file().size() + 2) + "[" + std::to_string(i) + "]";
    gd::FieldReader element = fields.Element((*v)[i], path);
    // A wrong element is skipped, not stored empty: [{..}, 5, {..}] gives two entries and an error
    // at index 1.
    if (!(*v)[i].is_object()) {
      fields.ErrorAt(path, "expected an object");
      continue;
    }
    out.emplace_back();
    readOne(element, out.back());
  }
}

// Both bounds are allowed values. An absent field is passed over, so a required one is not
// reported twice. The casts print a bound as "100" and not "100.000000", which is exact only for
// whole bounds.
void CheckRange(gd::FieldReader& fields, std::string_view key, float value, float lo, float hi) {
  if (fields.Has(key) && (value < lo || value > hi))
    fields.Error(key, "must be from " + std::to_string(static_cast<long long>(lo)) + " to " +
                          std::to_string(static_cast<long long>(hi)));
}

// An array field of at most `most` elements.
void CheckCount(gd::FieldReader& fields, std::string_view key, std::size_t count, int most, const char* what) {
  if (count > static_cast<std::size_t>(most))
    fields.Error(key, std::to_string(count) + " " + what + ", at most " + std::to_string(most));
}

}  // namespace

// Names must match exactly, case included. A field added to a reader must also join that reader's
// list, or records that use it are refused. A non-object returns silently, as there are no members
// to walk.
void CheckKnownFields(gd::FieldReader& fields, std::initializer_list<std::string_view> known) {
  if (!fields.Object().is_object()) return;
  for (auto it = fields.Object().begin(); it != fields.Object().end(); ++it) {
    bool found = false;
    for (std::string_view k : known) found = found || k == it.key();
    if (!found) fields.Error(it.key(), "unknown field");
  }
}

void ReadKeyPositionInfo(gd::FieldReader& fields, KeyPositionInfo& out) {
  CheckKnownFields(fields, {"lengthPercent", "widthPercent"});
  fields.Require("lengthPercent", out.lengthPercent);
  fields.Require("widthPercent", out.widthPercent);
  CheckRange(fields, "lengthPercent", out.lengthPercent, 0, 100);
  CheckRange(fields, "widthPercent", out.widthPercent, 0, 100);
}

// Position, piece type, value and price must be present; quality, brand and the description flag
// keep their defaults when absent.
void ReadGateData(gd::FieldReader& fields, GateData& out) {
  CheckKnownFields(fields, {"positionInSection", "pieceType", "pieceQuality", "brand", "pieceValue", "gatePrice",
                            "showDescription"});
  RequireEnumField(fields, "positionInSection", out.positionInSection);
  RequireEnumField(fields, "pieceType", out.pieceType);
  ReadEnumField(fields, "pieceQuality", out.pieceQuality);
  ReadEnumField(fields, "brand", out.brand);
  fields.Require("pieceValue", out.pieceValue);
  fields.Require("gatePrice", out.gatePrice);
  // Value and price may both be negative: each runs from -1000000 to 1000000.
  CheckRange(fields, "pieceValue", out.pieceValue, -LevelLimits::kMaxGateAmount, LevelLimits::kMaxGateAmount);
  CheckRange(fields, "gatePrice", out.gatePrice, -LevelLimits::kMaxGateAmount, LevelLimits::kMaxGateAmount);
  fields.Read("showDescription", out.showDescription);
}

void ReadLevelSection(gd::FieldReader& fields, LevelSection& out) {
  CheckKnownFields(fields, {"patternType", "patternArgs", "reductiveRatio", "gateDatas", "isStaticSpacing", "spacing"});
  ReadEnumField(fields, "patternType", out.patternType);
  fields.Read("patternArgs", out.patternArgs);
  fields.Read("reductiveRatio", out.reductiveRatio);
  CheckRange(fields, "reductiveRatio", out.reductiveRatio, 0, 1);
  ReadObjects(fields, "gateDatas", out.gateDatas, ReadGateData);
  fields.Read("isStaticSpacing", out.isStaticSpacing);
  fields.Read("spacing", out.spacing);

  // The layout relies on these; catching them here names the file instead of laying a broken level.
  for (std::int32_t arg : out.patternArgs)
    if (arg < 0 || arg > LevelLimits::kMaxPatternCount) {
      // Stops at the first bad count, so [3, 250, -1] reports 250 alone.
      fields.Error("patternArgs",
                   "counts must be from 0 to " + std::to_string(LevelLimits::kMaxPatternCount) + ", found " +
                       std::to_string(arg));
      break;
    }
  CheckCount(fields, "gateDatas", out.gateDatas.size(), LevelLimits::kMaxGatesPerSection, "gates");
  // For RECTANGLE, [4] is refused while [4, 3] and an empty list pass.
  if (out.patternType == CollectiblePatternType::RECTANGLE && !out.patternArgs.empty() && out.patternArgs.size() < 2)
    fields.Error("patternArgs", "RECTANGLE needs two values: row count and column count");
  // Spacing matters only when it is static, so 0 is accepted while the flag is false.
  if (out.isStaticSpacing && out.spacing <= 0) fields.Error("spacing", "must be above 0 when isStaticSpacing is true");
}

// Serves both the opponent's car and the cars on show. Tier and id are required; price and specs
// are optional.
void ReadCarSelection(gd::FieldReader& fields, CarSelection& out) {
  CheckKnownFields(fields, {"price", "carTier", "carID", "carSpecs"});
  fields.Read("price", out.price);
  RequireEnumField(fields, "carTier", out.carTier);
  fields.Require("carID", out.carID);
  if (fields.Has("carSpecs")) {
    gd::FieldReader carFields = fields.Child("carSpecs");
    ReadCarComponents(carFields, out.carSpecs);
  }
}

bool ReadLevelGenerationData(gd::FieldReader& fields, LevelGenerationData& out) {
  // The list may already hold problems from earlier reading. With 4 messages before and 4 after,
  // this record is good; a fifth makes the result false.
  std::size_t before = fields.errors().messages.size();
  // Set before the first check, so even a refused record names its source.
  out.file = fields.file();
  if (!fields.Object().is_object()) {
    fields.errors().Add(fields.file() + ": expected a JSON object");
    return false;
  }
  CheckKnownFields(fields, {"index", "lenght", "keys", "levelSections", "emptyCarValues", "playerCarStartValues",
                            "opponentCar", "selectableCarsInLevel"});
  fields.Require("index", out.index);
  fields.Require("lenght", out.lenght);
  // Checked without asking whether the field is present, unlike CheckRange. 0 and 500 pass, 501
  // does not.
  if (out.lenght < 0 || out.lenght > LevelLimits::kMaxLength)
    fields.Error("lenght", "must be from 0 to " + std::to_string(LevelLimits::kMaxLength) + " platforms, found " +
                               std::to_string(out.lenght));
  ReadObjects(fields, "keys", out.keys, ReadKeyPositionInfo);
  // Counts the entries kept, so elements skipped as non-objects are not included.
  CheckCount(fields, "keys", out.keys.size(), LevelLimits::kMaxKeys, "keys");
  ReadObjects(fields, "levelSections", out.levelSections, ReadLevelSection);
  CheckCount(fields, "levelSections", out.levelSections.size(), LevelLimits::kMaxSections, "sections");
  if (fields.Has("emptyCarValues")) {
    gd::FieldReader child = fields.Child("emptyCarValues");
    ReadCarComponents(child, out.emptyCarValues);
  }
  if (fields.Has("playerCarStartValues")) {
    gd::FieldReader child = fields.Child("playerCarStartValues");
    ReadCarComponents(child, out.playerCarStartValues);
  }
  // The opponent is the one nested object a level must have; the two sets of car values above keep
  // their defaults when absent.
  if (!fields.Has("opponentCar")) {
    fields.Error("opponentCar", "is missing");
  } else {
    gd::FieldReader child = fields.Child("opponentCar");
    ReadCarSelection(child, out.opponentCar);
  }
  ReadObjects(fields, "selectableCarsInLevel", out.selectableCarsInLevel, ReadCarSelection);
  CheckCount(fields, "selectableCarsInLevel", out.selectableCarsInLevel.size(), LevelLimits::kMaxCarsOnShow, "cars");
  return fields.errors().messages.size() == before;
}

}  // namespace game
