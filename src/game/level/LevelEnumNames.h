// Reading and printing the level enumerations by name (the tables come with each enumeration, LevelEnums.h).
// Content may also write the number; either way only the listed values are accepted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/level/LevelEnums.h"
#include "game/level/TierType.h"
#include "platform/scene/FieldReader.h"

namespace game {

// The value's name, or its number when it has none (a value cast from a bad integer).
template <class E>
std::string ToString(E value) {
  for (auto& [name, v] : Names(E{}))
    if (v == value) return std::string(name);
  return std::to_string(static_cast<std::int64_t>(value));
}

// Reads an enumeration written as a name ("FAR_LEFT") or as its number (8). An absent key leaves `out` as it is and
// returns false; any other value records an error naming the field and the accepted names.
template <class E>
bool ReadEnumField(gd::FieldReader& fields, std::string_view key, E& out) {
  const nlohmann::json* v = fields.Raw(key);
  if (!v) return false;
  for (auto& [name, value] : Names(E{})) {
    if ((v->is_string() && v->template get_ref<const std::string&>() == name) ||
        (v->is_number_integer() && v->template get<std::int64_t>() == static_cast<std::int64_t>(value))) {
      out = value;
      return true;
    }
  }
  std::string allowed;
  for (auto& [name, value] : Names(E{}))
    allowed += (allowed.empty() ? "" : ", ") + std::string(name) + " (" + std::to_string(static_cast<int>(value)) + ")";
  fields.Error(key, "expected one of " + allowed);
  return false;
}

template <class E>
bool RequireEnumField(gd::FieldReader& fields, std::string_view key, E& out) {
  if (!fields.Has(key)) {
    fields.Error(key, "is missing");
    return false;
  }
  return ReadEnumField(fields, key, out);
}

}  // namespace game
