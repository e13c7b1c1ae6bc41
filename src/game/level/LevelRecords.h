// Readers for the level records and the car catalogue records in content JSON (format in docs/content.md).
// Problems go to the reader's error list as "<file>: <json path>: <what is wrong>"; a record with any problem must
// not be used.
#pragma once

#include <initializer_list>
#include <string_view>

#include "game/level/CarData.h"
#include "game/level/CarSelection.h"
#include "game/level/LevelGenerationData.h"
#include "platform/scene/FieldReader.h"

namespace game {

// What a level record may ask for (docs/content.md), so content that loads cannot hang the generator or fill
// memory: the reader refuses a record beyond these, and --check-content reports it.
struct LevelLimits {
  static constexpr int kMaxLength = 500;  // ordinary platforms ("lenght")
  static constexpr int kMaxSections = 20;
  static constexpr int kMaxKeys = 100;
  static constexpr int kMaxGatesPerSection = 20;
  static constexpr int kMaxPatternCount = 200;  // each count of patternArgs: pick-ups, rows, columns
  static constexpr int kMaxCarsOnShow = 10;
  static constexpr float kMaxGateAmount = 1e6f;  // pieceValue (either sign) and gatePrice
};

// A "Data/LevelGenerationData/" record. Returns false when anything was wrong.
bool ReadLevelGenerationData(gd::FieldReader& fields, LevelGenerationData& out);
void ReadCarSelection(gd::FieldReader& fields, CarSelection& out);
void ReadLevelSection(gd::FieldReader& fields, LevelSection& out);
void ReadGateData(gd::FieldReader& fields, GateData& out);
void ReadKeyPositionInfo(gd::FieldReader& fields, KeyPositionInfo& out);

// Reports every member of the object that is not one of `known`, so a misspelt field is not silently ignored.
void CheckKnownFields(gd::FieldReader& fields, std::initializer_list<std::string_view> known);

}  // namespace game
