/*
 * Loads the game's templates and records into lists once, during construction, and answers lookups
 * from those lists afterwards. Templates are sorted by the component types on their root, records
 * by the fields they contain. Content problems are gathered in one error list and logged together
 * at the end of loading, so one bad entry does not hide the others. Lookups return null when
 * nothing matches, and callers borrow what they get. Obstacle kinds have to be registered before
 * an AssetManager is constructed, because they are consulted only while loading.
 */
#include "game/level/AssetManager.h"

#include <filesystem>
#include <map>
#include <utility>

#include "game/base/GameStatics.h"
#include "game/base/QuillExtensionMethods.h"
#include "game/level/LevelEnumNames.h"
#include "game/level/LevelRecords.h"
#include "platform/core/Log.h"

namespace game {

namespace {

// An ordered list instead of a map, because KindOf lets the first match win.
template <class Kind>
using KindNames = std::vector<std::pair<std::string, Kind>>;

const KindNames<PlatformType>& PlatformKinds() {
  static const KindNames<PlatformType> names{{"PlatformBase", PlatformType::CLASSIC},
                                             {"EndPlatform", PlatformType::FINISH},
                                             {"ResultPlatform", PlatformType::RESULT}};
  return names;
}

const KindNames<CollectibleType>& CollectibleKinds() {
  static const KindNames<CollectibleType> names{{"NutritiveCollectible", CollectibleType::NUTRITIVE},
                                                {"ReductiveCollectible", CollectibleType::REDUCTIVE},
                                                {"KeyCollectible", CollectibleType::KEY}};
  return names;
}

// Starts empty and is filled through RegisterObstacleKind. As a function-local static it is
// created on first use, so registrations may come from any place in the start-up order.
KindNames<ObstacleType>& ObstacleKinds() {
  static KindNames<ObstacleType> names;
  // Static as well, so the callback is handed over once, on the first call. After it has run,
  // obstacle kinds must be registered again before the next load.
  static StaticReset reset{[] { names.clear(); }};
  return names;
}

// The kind of the first listed component type that the template's root carries.
template <class Kind>
bool KindOf(const gd::Prefab& prefab, const KindNames<Kind>& names, Kind& out) {
  // List order decides when a root carries several listed types: a root with both "PlatformBase"
  // and "EndPlatform" counts as CLASSIC, because "PlatformBase" is listed first.
  for (auto& [type, kind] : names)
    if (prefab.RootComponentFields(type)) {
      out = kind;
      return true;
    }
  return false;
}

// A template whose root has none of the listed types is left out without an error.
template <class Kind>
void LoadKinds(gd::Resources& resources, const char* folder, const KindNames<Kind>& names, gd::ContentErrors& errors,
               auto& out) {
  for (auto& prefab : resources.LoadTemplates(folder, &errors)) {
    Kind kind{};
    if (KindOf(*prefab, names, kind)) out.push_back({prefab, kind});
  }
}

void LoadCarrying(gd::Resources& resources, const char* folder, const char* componentType, gd::ContentErrors& errors,
                  std::vector<std::shared_ptr<const gd::Prefab>>& out) {
  for (auto& prefab : resources.LoadTemplates(folder, &errors))
    if (prefab->RootComponentFields(componentType)) out.push_back(prefab);
}

// Takes the first match in load order, so further templates of the same kind stay in the list but
// are not returned.
template <class Kind>
const gd::Prefab* FirstOfKind(const auto& list, Kind kind) {
  for (auto& t : list)
    if (t.kind == kind) return t.prefab.get();
  return nullptr;
}

}  // namespace

AssetManager::AssetManager() : AssetManager(gd::Resources::Current()) {}

// Keeps a pointer to the resources, not a copy; ReadCarDataRecord uses it during Load to fetch the
// car models.
AssetManager::AssetManager(gd::Resources& resources) : _resources(&resources) { Load(); }

void AssetManager::Load() {
  gd::Resources& resources = *_resources;
  LoadKinds(resources, OBSTACLE_PATH, ObstacleKinds(), _errors, _obstacles);
  LoadKinds(resources, PLATFORM_PATH, PlatformKinds(), _errors, _platforms);
  LoadKinds(resources, COLLECTIBLE_PATH, CollectibleKinds(), _errors, _collectibles);
  _levelGenerationDatas =
      resources.LoadRecords<LevelGenerationData>(LEVEL_GENERATION_DATA_PATH, &AssetManager::ReadLevelRecord, &_errors);
  // A lambda with this, unlike the static readers of the other records, because reading a car also
  // loads its model template through _resources.
  auto carDatas = resources.LoadRecords<CarData>(
      CAR_DATA_PATH, [this](CarData& out, gd::FieldReader& fields) { ReadCarDataRecord(out, fields); }, &_errors);
  // Our own copies: whoever places a car writes its spawned copy into the model record.
  for (auto& carData : carDatas) _carDatas.push_back(std::make_unique<CarData>(*carData));
  LoadCarrying(resources, GATE_PATH, "Gate", _errors, _gates);
  for (auto& material : resources.LoadRecords<gd::Material>(CAR_COLOR_VARIANT_MATERIAL_PATH,
                                                            &AssetManager::ReadMaterialRecord, &_errors))
    _carColorVariants.push_back(gd::MaterialLibrary::Instance().Add(*material));
  LoadCarrying(resources, SHOWROOM_PATH, "ShowroomObject", _errors, _showroomObjects);

  // An empty catalogue is a content error too. _raceCars is then not set here, and
  // GetRaceCarTemplate returns null while it is null.
  if (_carDatas.empty())
    _errors.Add((resources.resourceRoot() / CAR_DATA_PATH).string() +
                ": templates: the catalogue needs at least one car catalogue record here");
  else
    _raceCars = &_carDatas.front()->RaceCarTemplates;
  for (const std::string& message : _errors.messages) gd::Log::Error(message);
}

const gd::Prefab* AssetManager::GetCollectible(CollectibleType type) const { return FirstOfKind(_collectibles, type); }

const gd::Prefab* AssetManager::GetObstacle(ObstacleType type) const { return FirstOfKind(_obstacles, type); }

const gd::Prefab* AssetManager::GetPlatform(PlatformType type) const { return FirstOfKind(_platforms, type); }

const LevelGenerationData* AssetManager::GetLevelGenerationData(int index) const {
  // Compares the index field in the record, not its position in the list; with duplicates the
  // first loaded one wins.
  for (auto& data : _levelGenerationDatas)
    if (data->index == index) return data.get();
  return nullptr;
}

// Both values must match, so an id needs to be unique only within its tier. The result points into
// the catalogue's own vector, so changes made through it are seen by later lookups.
RaceCarTemplate* AssetManager::GetRaceCarTemplate(TierType tierType, int id) const {
  if (!_raceCars) return nullptr;
  for (RaceCarTemplate& car : *_raceCars)
    if (car.tierType == tierType && car.id == id) return &car;
  return nullptr;
}

gd::Material* AssetManager::GetCarColorVariant(int id) const {
  // The name is the prefix followed by the number, so id 3 looks for the prefix plus "3".
  // ReadMaterialRecord takes the names it is compared with from the file names.
  std::string name = CAR_COLOR_VARIANT_PREFIX + std::to_string(id);
  for (gd::Material* material : _carColorVariants)
    if (material->name == name) return material;
  return nullptr;
}

const LevelGenerationData* AssetManager::GetRandomLevelGenerationData() const {
  // Missing records are a content error, reported as one; the pick's own check is for code that forgot to look.
  if (_levelGenerationDatas.empty()) {
    gd::Log::Error(std::string("AssetManager: no level records under \"") + LEVEL_GENERATION_DATA_PATH +
                   "\" to pick one from");
    return nullptr;
  }
  // The local shared_ptr ends with this method, but the list still holds the record, so the
  // returned pointer stays valid.
  std::shared_ptr<const LevelGenerationData> pick = QuillExtensionMethods::PickRandom(_levelGenerationDatas);
  return pick.get();
}

const gd::Prefab* AssetManager::GetShowroomObject() const {
  return _showroomObjects.empty() ? nullptr : _showroomObjects.front().get();
}

const gd::Prefab* AssetManager::GetGate() const { return _gates.empty() ? nullptr : _gates.front().get(); }

CarData* AssetManager::GetCarData() const {
  if (_carDatas.empty()) {
    gd::Log::Error(std::string("No car catalogue loaded: add a record under \"") + CAR_DATA_PATH + "\"");
    return nullptr;
  }
  return _carDatas.front().get();
}

// Added at the end of the list, so a type registered earlier takes precedence on a root that
// carries both. Assets that are already loaded are not sorted again.
void AssetManager::RegisterObstacleKind(std::string componentType, ObstacleType type) {
  ObstacleKinds().emplace_back(std::move(componentType), type);
}

void AssetManager::ReadLevelRecord(LevelGenerationData& out, gd::FieldReader& fields) {
  ReadLevelGenerationData(fields, out);
}

// Reads one catalogue record. A missing list or one that is not an array ends the reading, while a
// bad element is reported and skipped, so the remaining cars are still read.
void AssetManager::ReadCarDataRecord(CarData& out, gd::FieldReader& fields) {
  CheckKnownFields(fields, {"RaceCarTemplates"});
  const nlohmann::json* list = fields.Raw("RaceCarTemplates");
  if (!list) {
    fields.Error("RaceCarTemplates", "is missing");
    return;
  }
  if (!list->is_array()) {
    fields.Error("RaceCarTemplates", "expected an array");
    return;
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    // Gives errors their place in the record: the second car is reported under
    // "$.RaceCarTemplates[1]".
    std::string path = "$.RaceCarTemplates[" + std::to_string(i) + "]";
    if (!(*list)[i].is_object()) {
      fields.ErrorAt(path, "expected an object");
      continue;
    }
    gd::FieldReader car = fields.Element((*list)[i], path);
    // The entry joins the list before its fields are read, so a car with a faulty field stays in
    // the catalogue with its error reported.
    RaceCarTemplate& t = out.RaceCarTemplates.emplace_back();
    CheckKnownFields(car, {"tierType", "id", "name", "modelTemplate"});
    RequireEnumField(car, "tierType", t.tierType);
    car.Require("id", t.id);
    std::string templatePath;
    if (car.Require("modelTemplate", templatePath)) {
      // Loading errors go into the same list as the record's own; the error below adds which car
      // asked for the template.
      t.modelTemplate = _resources->LoadTemplate(templatePath, &fields.errors());
      if (!t.modelTemplate) car.Error("modelTemplate", "the template \"" + templatePath + "\" could not be loaded");
    }
    // The name is the model template's unless the record gives one.
    if (!car.Read("name", t.name) && t.modelTemplate) t.name = t.modelTemplate->name();
  }
}

void AssetManager::ReadMaterialRecord(gd::Material& out, gd::FieldReader& fields) {
  CheckKnownFields(fields, {"color", "texture", "emission"});
  // The name is the file name up to its first dot, so "Paint3.material.json" gives "Paint3".
  // Renaming the file therefore changes which id finds the material.
  std::string stem = std::filesystem::path(fields.file()).filename().string();
  out.name = stem.substr(0, stem.find('.'));
  fields.Read("color", out.color);
  fields.Read("texture", out.texture);
  fields.Read("emission", out.emission);
}

}  // namespace game
