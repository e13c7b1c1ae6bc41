/*
 * Hands out pooled level objects by stamping them with a level number, so a new level need not
 * switch the whole pool off first. Platforms, obstacles, pick-ups and gates have a Held list
 * beside their object list; a draw goes through FirstIdle, then HandOut for an entry it finds, or
 * MakeCopy and HandOutNew when there is none. BeginLevel raises the number, which makes older
 * stamps count as idle, and EndLevel switches off what still carries one. Cursors shorten the
 * searches and hold only while PoolReturns gives the count they were saved with. Showroom stands,
 * level records, car models and paints sit in plain lists outside this scheme.
 */
#include "game/level/LevelPoolManager.h"

#include <algorithm>
#include <iterator>

#include "game/level/LevelEnumNames.h"
#include "game/level/PoolReturns.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"

namespace game {

namespace {

// Used in MakeCopy's error messages. A value outside 0 to 2 gives "?" instead of reading past the
// array, so a new enumerator needs its name added here.
std::string Kind(PlatformType type) {
  const char* names[] = {"CLASSIC", "FINISH", "RESULT"};
  int i = static_cast<int>(type);
  return std::string(i >= 0 && i < 3 ? names[i] : "?") + " platform";
}

std::string Kind(CollectibleType type) {
  const char* names[] = {"NUTRITIVE", "REDUCTIVE", "KEY"};
  int i = static_cast<int>(type);
  return std::string(i >= 0 && i < 3 ? names[i] : "?") + " pick-up";
}

// The cursor of a kind, or a spare one (never valid for long) for a value outside the enumeration.
template <class C, class Enum, std::size_t N>
C& CursorOf(C (&cursors)[N], Enum type, C& spare) {
  // A negative value becomes a huge unsigned one, so the single comparison below turns away both
  // ends of the range.
  const auto i = static_cast<std::size_t>(type);
  return i < N ? cursors[i] : spare;
}

std::string Kind(ObstacleType type) {
  return std::string(type == ObstacleType::TYPE_A ? "TYPE_A" : "TYPE_B") + " obstacle";
}

// How a kind is handed out again while still on. Obstacles (none is defined yet) and the result platform are
// reset by their switch off and on.
void ReuseInPlace(CollectibleBase* collectible) { collectible->Reuse(); }
void ReuseInPlace(Gate* gate) { gate->Reuse(); }
void ReuseInPlace(PlatformBase* platform) {
  if (platform->StaysOnWhenReused()) {
    platform->Reuse();
    return;
  }
  platform->Deactivate();
  platform->Activate();
}
void ReuseInPlace(ObstacleBase* obstacle) {
  obstacle->Deactivate();
  obstacle->Activate();
}
// Has to agree with the branch in ReuseInPlace: the answer is stored in Held when the copy is
// made, and BeginLevel goes by that stored answer.
bool SwitchedOnReuse(const PlatformBase* platform) { return !platform->StaysOnWhenReused(); }
bool SwitchedOnReuse(const ObstacleBase*) { return true; }
// Pick-ups and gates land here, since their pointers convert to const void*, while platforms and
// obstacles match their own overloads more closely. Another pooled type without an overload would
// also land here and count as reset in place.
bool SwitchedOnReuse(const void*) { return false; }

}  // namespace

// The lists hold plain pointers, so clearing them forgets the objects without switching them off
// or destroying them. Each object list and its Held list must be emptied together, because they
// are read with the same index.
void LevelPoolManager::OnInitialize(AssetManager* assetManager) {
  _assetManager = assetManager;
  _platformBases.clear();
  _obstacleBases.clear();
  _collectibleBases.clear();
  _gates.clear();
  for (auto* held : {&_platformHeld, &_obstacleHeld, &_collectibleHeld, &_gateHeld}) held->clear();
  _level = 0;
  _showroomObjects.clear();
  _levelGenerationDatas.clear();
  _raceCars.clear();
  _variants.clear();
  std::fill(std::begin(_platformCursors), std::end(_platformCursors), Cursor{});
  std::fill(std::begin(_collectibleCursors), std::end(_collectibleCursors), Cursor{});
  std::fill(std::begin(_obstacleCursors), std::end(_obstacleCursors), Cursor{});
  _gateCursor = Cursor{};
}

template <class T>
std::size_t LevelPoolManager::FirstIdle(const std::vector<T*>& list, const std::vector<Held>& held, Cursor& cursor,
                                        std::int32_t kind) const {
  // Something was returned since this cursor was saved, perhaps before its position, so the search
  // starts over. A fresh Cursor holds the largest 64-bit value as its count and therefore starts
  // at 0 as well.
  if (cursor.returns != PoolReturns()) {
    cursor.next = 0;
    cursor.returns = PoolReturns();
  }
  // The cursor stops on the entry it finds, not behind it. By the next draw that entry is stamped
  // and on, so it is skipped then; if it has gone off again meanwhile, it is found again.
  for (; cursor.next < list.size(); ++cursor.next) {
    const Held& h = held[cursor.next];
    // Handed out by this level only while still on: it may have returned itself since.
    if (h.kind == kind && (h.level != _level || !list[cursor.next]->Active())) return cursor.next;
  }
  // The cursor now equals the list's size, which is where HandOutNew puts the copy. With 25
  // platforms all in use it stands at 25; the copy becomes entry 25, and the next draw starts
  // there, passes over it and reaches the new size, 26.
  return list.size();
}

template <class T>
T* LevelPoolManager::HandOut(std::vector<T*>& list, std::vector<Held>& held, std::size_t index) {
  T* object = list[index];
  // The new stamp makes FirstIdle pass over the object for the rest of this level and makes
  // EndLevel leave it on.
  held[index].level = _level;
  if (object->Active())
    ReuseInPlace(object);
  else
    object->Activate();
  return object;
}

template <class T>
T* LevelPoolManager::HandOutNew(std::vector<T*>& list, std::vector<Held>& held, std::int32_t kind, T* copy) {
  if (!copy) return nullptr;
  list.push_back(copy);
  // Must follow each push to the list, or the two would no longer match index for index. The copy
  // is stamped with the current level, so it counts as handed out by it straight away.
  held.push_back({_level, kind, SwitchedOnReuse(copy)});
  copy->Activate();
  return copy;
}

template <class T>
T* LevelPoolManager::MakeCopy(const gd::Prefab* prefab, const std::string& what, gd::Transform* parent, bool init) {
  if (!prefab) {
    gd::Log::Error("LevelPoolManager: the catalogue has no template for a " + what +
                   "; add one to its resource folder");
    return nullptr;
  }
  gd::GameObject* copy = gd::Instantiate(*prefab);
  T* component = copy ? copy->GetComponent<T>() : nullptr;
  if (!component) {
    gd::Log::Error("LevelPoolManager: the template \"" + prefab->file() + "\" for a " + what + " could not be copied");
    return nullptr;
  }
  // Compiled only for component types that have an Init, and run only when the caller asks for it,
  // which here is GetAvailableObstacle. It comes before the copy gets its parent.
  if constexpr (requires { component->Init(); })
    if (init) component->Init();
  copy->transform().SetParent(parent, true);
  return component;
}

PlatformBase* LevelPoolManager::GetAvailablePlatform(PlatformType type) {
  // Serves a type outside the enumeration: being new on each call, it makes that search run from
  // the start of the list.
  Cursor spare;
  const auto kind = static_cast<std::int32_t>(type);
  const std::size_t i = FirstIdle(_platformBases, _platformHeld, CursorOf(_platformCursors, type, spare), kind);
  if (i < _platformBases.size()) return HandOut(_platformBases, _platformHeld, i);
  auto* copy =
      MakeCopy<PlatformBase>(_assetManager ? _assetManager->GetPlatform(type) : nullptr, Kind(type), transform());
  // A template's platform may say another type than the one asked for: it is kept under its own.
  return HandOutNew(_platformBases, _platformHeld, copy ? static_cast<std::int32_t>(copy->PlatformType()) : kind,
                    copy);
}

CollectibleBase* LevelPoolManager::GetAvailableCollectible(CollectibleType type) {
  Cursor spare;
  const auto kind = static_cast<std::int32_t>(type);
  const std::size_t i =
      FirstIdle(_collectibleBases, _collectibleHeld, CursorOf(_collectibleCursors, type, spare), kind);
  if (i < _collectibleBases.size()) return HandOut(_collectibleBases, _collectibleHeld, i);
  auto* copy = MakeCopy<CollectibleBase>(_assetManager ? _assetManager->GetCollectible(type) : nullptr, Kind(type),
                                         transform());
  return HandOutNew(_collectibleBases, _collectibleHeld,
                    copy ? static_cast<std::int32_t>(copy->CollectibleType()) : kind, copy);
}

Gate* LevelPoolManager::GetAvailableGate() {
  // Gates have a single kind, so 0 is used both for this search and for the entry made below.
  const std::size_t i = FirstIdle(_gates, _gateHeld, _gateCursor, 0);
  if (i < _gates.size()) return HandOut(_gates, _gateHeld, i);
  return HandOutNew(_gates, _gateHeld, 0,
                    MakeCopy<Gate>(_assetManager ? _assetManager->GetGate() : nullptr, "gate", transform()));
}

ObstacleBase* LevelPoolManager::GetAvailableObstacle(ObstacleType type) {
  Cursor spare;
  const auto kind = static_cast<std::int32_t>(type);
  const std::size_t i = FirstIdle(_obstacleBases, _obstacleHeld, CursorOf(_obstacleCursors, type, spare), kind);
  if (i < _obstacleBases.size()) return HandOut(_obstacleBases, _obstacleHeld, i);
  auto* copy = MakeCopy<ObstacleBase>(_assetManager ? _assetManager->GetObstacle(type) : nullptr, Kind(type),
                                      transform(), true);
  return HandOutNew(_obstacleBases, _obstacleHeld, copy ? static_cast<std::int32_t>(copy->ObstacleType()) : kind,
                    copy);
}

// Stands carry no level stamp: one is free only once it is switched off, and neither BeginLevel,
// EndLevel nor DeactivateWholePool touches them.
ShowroomObject* LevelPoolManager::GetAvailableShowroom(gd::Transform* parent) {
  for (ShowroomObject* stand : _showroomObjects)
    if (!stand->IsActive()) {
      stand->Activate();
      return stand;
    }
  auto* copy =
      MakeCopy<ShowroomObject>(_assetManager ? _assetManager->GetShowroomObject() : nullptr, "showroom stand", parent);
  if (!copy) return nullptr;
  _showroomObjects.push_back(copy);
  copy->Activate();
  return copy;
}

const LevelGenerationData* LevelPoolManager::GetAvailableLevelGenerationData(int index) {
  for (const LevelGenerationData* data : _levelGenerationDatas)
    if (data->index == index) return data;
  if (!_assetManager) return nullptr;
  if (const LevelGenerationData* data = _assetManager->GetLevelGenerationData(index)) {
    _levelGenerationDatas.push_back(data);
    return data;
  }
  // Past the last authored level: replay one already played, or any when none has been.
  if (!_levelGenerationDatas.empty()) {
    // The pick is used directly as an index, so this relies on Range leaving out its upper bound.
    // With three cached records it must give 0, 1 or 2. The result is not stored under the
    // requested index, so asking again for the same index may give another record.
    int pick = gd::Random::Range(0, static_cast<int>(_levelGenerationDatas.size()));
    return _levelGenerationDatas[static_cast<std::size_t>(pick)];
  }
  return _assetManager->GetRandomLevelGenerationData();
}

// Tier and id together form the key, as the same id may be asked for in several tiers. A miss is
// not remembered, so each further request asks the catalogue and logs again.
RaceCarTemplate* LevelPoolManager::GetAvailableRaceCarTemplate(TierType tierType, int id) {
  for (RaceCarTemplate* car : _raceCars)
    if (car->tierType == tierType && car->id == id) return car;
  RaceCarTemplate* car = _assetManager ? _assetManager->GetRaceCarTemplate(tierType, id) : nullptr;
  if (!car) {
    gd::Log::Error("LevelPoolManager: no car model of tier " + ToString(tierType) + " with id " + std::to_string(id) +
                   " in the car catalogue");
    return nullptr;
  }
  _raceCars.push_back(car);
  return car;
}

gd::Material* LevelPoolManager::GetVariantMaterial(int id) {
  // The name is the cache key: id 3 looks for "MAT_CarColorVariant_3". A material from the
  // catalogue is found again only if it bears exactly this name.
  std::string name = CAR_COLOR_VARIANT_PREFIX + std::to_string(id);
  for (gd::Material* material : _variants)
    if (material->name == name) return material;
  gd::Material* material = _assetManager ? _assetManager->GetCarColorVariant(id) : nullptr;
  if (!material) {
    gd::Log::Error("LevelPoolManager: no paint \"" + name + "\" under \"" +
                   AssetManager::CAR_COLOR_VARIANT_MATERIAL_PATH + "\"");
    return nullptr;
  }
  _variants.push_back(material);
  return material;
}

// Raising the number frees objects without any return being counted, so the cursors could not
// notice it by themselves and have to be reset below. Those marked as switched go off here, so
// that HandOut later finds them off and simply activates them.
void LevelPoolManager::BeginLevel() {
  ++_level;
  for (std::size_t i = 0; i < _platformBases.size(); ++i)
    if (_platformHeld[i].switched && _platformBases[i]->Active()) _platformBases[i]->Deactivate();
  for (ObstacleBase* obstacle : _obstacleBases) obstacle->Deactivate();
  // Everything may be handed out again: every kind looks from the start of its list.
  std::fill(std::begin(_platformCursors), std::end(_platformCursors), Cursor{});
  std::fill(std::begin(_collectibleCursors), std::end(_collectibleCursors), Cursor{});
  std::fill(std::begin(_obstacleCursors), std::end(_obstacleCursors), Cursor{});
  _gateCursor = Cursor{};
}

void LevelPoolManager::EndLevel() {
  auto leftOver = [this](auto& list, const std::vector<Held>& held) {
    // Objects already off are skipped, so the cost of switching falls only on what the new level
    // did not take over.
    for (std::size_t i = 0; i < list.size(); ++i)
      if (held[i].level != _level && list[i]->Active()) list[i]->Deactivate();
  };
  leftOver(_platformBases, _platformHeld);
  leftOver(_obstacleBases, _obstacleHeld);
  leftOver(_collectibleBases, _collectibleHeld);
  leftOver(_gates, _gateHeld);
}

// Stamps and level number stay as they are: FirstIdle also accepts an entry of the current level
// once its object is off.
void LevelPoolManager::DeactivateWholePool() {
  for (PlatformBase* platform : _platformBases) platform->Deactivate();
  for (ObstacleBase* obstacle : _obstacleBases) obstacle->Deactivate();
  for (CollectibleBase* collectible : _collectibleBases) collectible->Deactivate();
  for (Gate* gate : _gates) gate->Deactivate();
}

void LevelPoolManager::ReturnCollectible(std::size_t index) {
  if (index >= _collectibleBases.size()) return;
  CollectibleBase* collectible = _collectibleBases[index];
  const std::uint64_t before = PoolReturns();
  // Lists all nine cursors by hand. One left out would merely keep its old count and search from
  // the start at its next draw.
  Cursor* cursors[] = {&_platformCursors[0],    &_platformCursors[1],    &_platformCursors[2],
                       &_collectibleCursors[0], &_collectibleCursors[1], &_collectibleCursors[2],
                       &_gateCursor,            &_obstacleCursors[0],    &_obstacleCursors[1]};
  bool current[std::size(cursors)];
  // Noted before the return changes the count. A cursor that was already out of date must stay so,
  // or it would skip objects returned earlier.
  for (std::size_t i = 0; i < std::size(cursors); ++i) current[i] = cursors[i]->returns == before;
  const auto own = static_cast<std::size_t>(collectible->CollectibleType());
  // Expected to raise the count by exactly one. If the count does not move, the cursors are still
  // valid as they stand; if it rises further, they are left out of date on purpose.
  collectible->Deactivate();
  // Anything else given back on the way could lie before a cursor: then every kind looks again from the start.
  if (PoolReturns() != before + 1) return;
  for (std::size_t i = 0; i < std::size(cursors); ++i) {
    if (!current[i]) continue;
    cursors[i]->returns = PoolReturns();
    // Only the pick-up's own kind has gained an idle entry. With its cursor at 40, returning entry
    // 12 moves it back to 12, while returning entry 60 leaves it at 40, since the search will
    // still come to 60.
    if (own < 3 && cursors[i] == &_collectibleCursors[own]) cursors[i]->next = std::min(cursors[i]->next, index);
  }
}

void LevelPoolManager::DeactivateObstacles() {
  for (ObstacleBase* obstacle : _obstacleBases) obstacle->Deactivate();
}

}  // namespace game
