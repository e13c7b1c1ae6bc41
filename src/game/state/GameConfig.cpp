/*
 * Fills the tuning values from a JSON asset and keeps the built-in default wherever the asset
 * fails. LoadAsset creates a default object, hands the parsed document to Read, then logs the
 * problems gathered on the way, so a bad asset never stops the caller from getting a
 * configuration. Read goes field by field, with a range for the numbers that feed arithmetic. The
 * two list readers replace their list only when the whole of it was read without a problem. The
 * level length and difficulty functions use no loaded value.
 */
#include "game/state/GameConfig.h"

#include "game/level/LevelEnumNames.h"
#include "platform/core/Log.h"
#include "platform/render/RenderQuality.h"
#include "platform/resources/Resources.h"
#include "platform/scene/FieldReader.h"

namespace game {
namespace {

using nlohmann::json;

// The JSON path of `key` inside `fields`, for readers of nested elements.
std::string PathOf(const gd::FieldReader& fields, std::string_view key) {
  // Cuts the file name and the two separator characters after it from the reader's location text,
  // because readers of nested elements take the file and the path apart.
  return fields.Where(key).substr(fields.file().size() + 2);
}

// All or nothing: one bad entry leaves `out` as it was. Positions in this list are looked up by
// the player's renderPipelineIndex, so leaving out a bad entry would shift the later ones onto the
// wrong level.
void ReadPipelineAssets(gd::FieldReader& fields, std::vector<int>& out) {
  const json* v = fields.Raw("pipelineAssets");
  if (!v) {
    fields.Error("pipelineAssets", "is missing");
    return;
  }
  if (!v->is_array()) {
    fields.Error("pipelineAssets", "expected an array of render-quality level names or indices");
    return;
  }
  const gd::RenderQuality& quality = gd::RenderQuality::Instance();
  std::vector<std::string> names = quality.names();
  // The quoted names for the error text; names A and B give "A", "B".
  std::string known;
  for (const std::string& n : names) known += (known.empty() ? "\"" : ", \"") + n + "\"";

  std::vector<int> levels;
  bool ok = true;
  for (std::size_t i = 0; i < v->size(); ++i) {
    const json& e = (*v)[i];
    std::string key = "pipelineAssets[" + std::to_string(i) + "]";
    // -1 means not resolved; both a name and an index end up as an index into the quality levels.
    int index = -1;
    if (e.is_string()) {
      for (std::size_t n = 0; n < names.size(); ++n)
        if (names[n] == e.get_ref<const std::string&>()) index = static_cast<int>(n);
      if (index < 0) fields.Error(key, "unknown render-quality level " + e.dump() + "; known: " + known);
    } else if (e.is_number_integer()) {
      // Compared as 64 bits before narrowing, so a huge number cannot wrap into a valid index.
      std::int64_t n = e.get<std::int64_t>();
      if (n >= 0 && n < quality.count())
        index = static_cast<int>(n);
      else
        fields.Error(key, "render-quality index " + e.dump() + " is outside 0.." + std::to_string(quality.count() - 1));
    } else {
      // A number written with a fraction, such as 1.0, also ends here, since it is not a JSON
      // integer.
      fields.Error(key, "expected a render-quality level name or index");
    }
    // The loop goes on after a bad entry so that one load reports them all. The -1 pushed below
    // never gets out, because `ok` is false by then.
    if (index < 0) ok = false;
    levels.push_back(index);
  }
  if (ok) out = std::move(levels);
}

void ReadBrandImages(gd::FieldReader& fields, std::vector<BrandImages>& out) {
  const json* v = fields.Raw("BrandImagesList");
  if (!v) {
    fields.Error("BrandImagesList", "is missing");
    return;
  }
  if (!v->is_array()) {
    fields.Error("BrandImagesList", "expected an array of {\"Brand\", \"Logo\"} objects");
    return;
  }
  std::vector<BrandImages> list;
  // The number of problems before this list; an unchanged count at the end means that each element
  // was read cleanly. This relies on the element readers reporting into the same list as `fields`.
  std::size_t before = fields.errors().messages.size();
  for (std::size_t i = 0; i < v->size(); ++i) {
    std::string path = PathOf(fields, "BrandImagesList[" + std::to_string(i) + "]");
    if (!(*v)[i].is_object()) {
      fields.ErrorAt(path, "expected an object with Brand and Logo");
      continue;
    }
    gd::FieldReader element = fields.Element((*v)[i], path);
    BrandImages image;
    // Brand and Logo must be present, while Name may be absent and then stays empty.
    RequireEnumField(element, "Brand", image.Brand);
    element.Require("Logo", image.Logo);
    element.Read("Name", image.Name);
    list.push_back(std::move(image));
  }
  // A single bad element keeps the earlier list whole instead of storing a partial one.
  if (fields.errors().messages.size() == before) out = std::move(list);
}

}  // namespace

std::unique_ptr<GameConfig> GameConfig::LoadAsset(std::string_view fileName) {
  auto config = std::make_unique<GameConfig>();
  gd::Resources& resources = gd::Resources::Current();
  gd::ContentErrors errors;
  std::shared_ptr<const json> doc = resources.LoadJson(fileName, &errors);
  // Rebuilt here only to name the file in messages; the loading itself goes by `fileName`.
  std::string file = (resources.resourceRoot() / (std::string(fileName) + ".json")).string();
  // Valid JSON of another kind, such as an array, loads but has no members to read, so it is
  // reported and Read is skipped.
  if (doc && !doc->is_object()) errors.Add(file + ": $: expected a JSON object");
  if (doc && doc->is_object()) {
    gd::FieldReader fields(*doc, file, "$", errors);
    config->Read(fields);
  }
  // Logged after reading, so loader and field problems come out together and in order.
  for (const std::string& m : errors.messages) gd::Log::Error(m);
  if (!doc || !doc->is_object())
    gd::Log::Error("GameConfig: the asset \"" + std::string(fileName) +
                   "\" could not be loaded from the resource folders; the built-in defaults are used");
  return config;
}

// The bounds of the tuning numbers that feed arithmetic (a car's power is parts times effects, times 3 as an int):
// far beyond any sensible tuning, and far from overflowing.
constexpr float kMaxEffect = 100;
constexpr float kMaxSpeed = 1000;
// Bounds defaultNodeDistance as well, though that is a distance.
constexpr float kMaxMultiplier = 1000;

void GameConfig::Read(gd::FieldReader& fields) {
  fields.Require("useVibration", useVibration);
  fields.RequireWithin("vibrationShort", vibrationShort, 0, 10000);
  fields.RequireWithin("vibrationMiddle", vibrationMiddle, 0, 10000);
  fields.RequireWithin("vibrationLong", vibrationLong, 0, 10000);
  fields.RequireWithin("vibrationMaxi", vibrationMaxi, 0, 10000);
  fields.RequireWithin("vibrationUltra", vibrationUltra, 0, 10000);
  fields.RequireWithin("characterForwardSpeed", characterForwardSpeed, 0.0f, kMaxSpeed);
  fields.RequireWithin("characterSwipeSpeed", characterSwipeSpeed, 0.0f, kMaxSpeed);
  fields.RequireWithin("characterCircularSpeed", characterCircularSpeed, 0.0f, kMaxSpeed);
  fields.Require("currentCharacterModel", currentCharacterModel);
  fields.RequireWithin("levelDifficultyMultiplier", levelDifficultyMultiplier, 0.0f, kMaxMultiplier);
  fields.RequireWithin("levelLengthMultiplier", levelLengthMultiplier, 0.0f, kMaxMultiplier);
  fields.RequireWithin("defaultNodeDistance", defaultNodeDistance, 0.0f, kMaxMultiplier);
  // Unlike the speeds and multipliers, the effects may be negative, down to -100.
  fields.RequireWithin("engineEffectPercentage", engineEffectPercentage, -kMaxEffect, kMaxEffect);
  fields.RequireWithin("turboEffectPercentage", turboEffectPercentage, -kMaxEffect, kMaxEffect);
  fields.RequireWithin("intakeEffectPercentage", intakeEffectPercentage, -kMaxEffect, kMaxEffect);
  fields.RequireWithin("weightEffectPercentage", weightEffectPercentage, -kMaxEffect, kMaxEffect);
  fields.RequireWithin("tyreEffectPercentage", tyreEffectPercentage, -kMaxEffect, kMaxEffect);
  fields.RequireWithin("carSelectorTriggerDuration", carSelectorTriggerDuration, 0.0f, 3600.0f);
  fields.RequireWithin("collectibleValue", collectibleValue, -1000000, 1000000);
  // Read into a copy that starts from the default, so an out-of-range number such as 101 is
  // reported without reaching the field.
  if (int rows = leaderboardEntryCount; fields.Require("leaderboardEntryCount", rows)) {
    if (rows >= 0 && rows <= kMaxLeaderboardEntries)
      leaderboardEntryCount = rows;
    else
      fields.Error("leaderboardEntryCount", "must be from 0 to " + std::to_string(kMaxLeaderboardEntries) +
                                                " rows, found " + std::to_string(rows));
  }
  fields.Require("adMediationSdkKey", adMediationSdkKey);
  ReadPipelineAssets(fields, pipelineAssets);
  ReadBrandImages(fields, BrandImagesList);
}

void GameConfig::Init() { gd::Log::Message("GameConfig Initialized!"); }

LevelLength GameConfig::GetLevelLength(int /*levelIndex*/) { return LevelLength::SHORT; }

// Indices 0 to 4 are EASY, 5 to 9 MEDIUM and 10 upwards HARD; a negative index also counts as
// EASY.
LevelDifficulty GameConfig::GetLevelDifficulty(int levelIndex) {
  if (levelIndex < 5) return LevelDifficulty::EASY;
  if (levelIndex < 10) return LevelDifficulty::MEDIUM;
  return LevelDifficulty::HARD;
}

}  // namespace game
