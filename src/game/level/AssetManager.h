// The catalogue of everything a level is built from: the templates of platforms, obstacles, pick-ups, gates and
// showroom stands, the authored level records, the race car catalogue and the car paints. Everything is loaded
// once, at construction, from fixed resource folders, and shared afterwards; the catalogue never copies a template
// (the pools do).
//
// A template's kind is the component on its root: "PlatformBase" (CLASSIC), "EndPlatform" (FINISH) and
// "ResultPlatform" (RESULT); "NutritiveCollectible", "ReductiveCollectible", "KeyCollectible"; "Gate";
// "ShowroomObject"; obstacle kinds as registered with RegisterObstacleKind. Assets of other kinds are skipped.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/level/CarData.h"
#include "game/runner/CollectibleBase.h"
#include "game/level/LevelGenerationData.h"
#include "game/level/ObstacleBase.h"
#include "game/level/PlatformBase.h"
#include "game/level/RaceCarTemplate.h"
#include "game/level/TierType.h"
#include "platform/render/Material.h"
#include "platform/resources/Resources.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/Prefab.h"

namespace game {

class AssetManager {
 public:
  static constexpr const char* OBSTACLE_PATH = "Obstacles/";
  static constexpr const char* PLATFORM_PATH = "Platforms/";
  static constexpr const char* COLLECTIBLE_PATH = "Collectibles/";
  static constexpr const char* GATE_PATH = "Gates/";
  static constexpr const char* LEVEL_GENERATION_DATA_PATH = "Data/LevelGenerationData/";
  static constexpr const char* CAR_DATA_PATH = "Data/CarDatas/";
  static constexpr const char* CAR_COLOR_VARIANT_MATERIAL_PATH = "Materials/CarColorVariants/";
  static constexpr const char* SHOWROOM_PATH = "Showroom/";
  static constexpr const char* CAR_COLOR_VARIANT_PREFIX = "MAT_CarColorVariant_";

  // Loads the catalogue from the game's resource store.
  AssetManager();
  // Loads it from `resources`. Content problems are logged and kept in errors(); the faulty asset is left out.
  explicit AssetManager(gd::Resources& resources);

  // Each look-up is a linear search; "first" is the earliest in the folder's order. nullptr when none matches.
  const gd::Prefab* GetCollectible(CollectibleType type) const;
  const gd::Prefab* GetObstacle(ObstacleType type) const;
  const gd::Prefab* GetPlatform(PlatformType type) const;
  const LevelGenerationData* GetLevelGenerationData(int index) const;
  RaceCarTemplate* GetRaceCarTemplate(TierType tierType, int id) const;
  // The paint named CAR_COLOR_VARIANT_PREFIX followed by `id` in decimal.
  gd::Material* GetCarColorVariant(int id) const;
  // A record chosen uniformly at random; nullptr (and an error) when there are none.
  const LevelGenerationData* GetRandomLevelGenerationData() const;
  // The first stand template whose stand is not in use; stand templates are never in use, so the first one.
  const gd::Prefab* GetShowroomObject() const;
  const gd::Prefab* GetGate() const;
  // The first car catalogue; nullptr (and an error) when "Data/CarDatas/" holds none.
  CarData* GetCarData() const;

  // Lets an obstacle component type count as a kind of obstacle template (no kind exists yet).
  static void RegisterObstacleKind(std::string componentType, ObstacleType type);

  // The readers of the two record kinds, also used by the content checks.
  static void ReadLevelRecord(LevelGenerationData& out, gd::FieldReader& fields);
  void ReadCarDataRecord(CarData& out, gd::FieldReader& fields);
  // A paint record: {"color": ..., "texture": ..., "emission": ...}; its name is the file name.
  static void ReadMaterialRecord(gd::Material& out, gd::FieldReader& fields);

  const gd::ContentErrors& errors() const { return _errors; }
  const std::vector<std::shared_ptr<const LevelGenerationData>>& levelGenerationDatas() const {
    return _levelGenerationDatas;
  }
  const std::vector<RaceCarTemplate>* raceCars() const { return _raceCars; }

 private:
  template <class Kind>
  struct Template {
    std::shared_ptr<const gd::Prefab> prefab;
    Kind kind;
  };

  void Load();

  gd::Resources* _resources;
  gd::ContentErrors _errors;
  std::vector<Template<ObstacleType>> _obstacles;
  std::vector<Template<CollectibleType>> _collectibles;
  std::vector<Template<PlatformType>> _platforms;
  std::vector<std::shared_ptr<const LevelGenerationData>> _levelGenerationDatas;
  std::vector<std::unique_ptr<CarData>> _carDatas;
  std::vector<std::shared_ptr<const gd::Prefab>> _gates;
  std::vector<gd::Material*> _carColorVariants;  // owned by the material library
  std::vector<std::shared_ptr<const gd::Prefab>> _showroomObjects;
  std::vector<RaceCarTemplate>* _raceCars = nullptr;  // the first catalogue's list, shared
};

}  // namespace game
