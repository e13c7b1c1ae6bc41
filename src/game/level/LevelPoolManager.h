// The object pools of a level: every platform, obstacle, pick-up, gate and showroom stand ever made is kept and
// handed out again before a new copy is made, so once the pools are warm a generation makes no new objects. It
// also caches, by key, the level records, car models and paints it fetched from the catalogue.
//
// Handing out: the first idle object of the kind in list order; else a new copy of the catalogue's template,
// attached to its parent keeping its world pose and added at the end of the list; then it is activated. A reused
// object keeps its parent. Copies are never destroyed. Each kind keeps where its last hand-out stopped, so the
// draws of one generation walk each list once, not once per draw.
//
// A level's hand-outs go between BeginLevel and EndLevel. There, what the last level still holds counts as idle
// too: the level hands out the same objects, in the same order, as if the whole pool had been switched off first,
// but one still on stays on and is reset in place (its kind's Reuse), and EndLevel switches off only what the new
// level left unused. So a level costs what it lays out and what changed, not every pooled object twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/level/AssetManager.h"
#include "game/level/LevelGenerationData.h"
#include "game/level/ObstacleBase.h"
#include "game/level/PlatformBase.h"
#include "game/level/RaceCarTemplate.h"
#include "game/runner/CollectibleBase.h"
#include "game/runner/Gate.h"
#include "game/ui/ShowroomObject.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace game {

class LevelPoolManager : public gd::Component {
 public:
  static constexpr const char* CAR_COLOR_VARIANT_PREFIX = "MAT_CarColorVariant_";

  // Injection: the catalogue; the lists start empty.
  void OnInitialize(AssetManager* assetManager);
  const AssetManager* assetManager() const { return _assetManager; }

  // Each returns an active object owned by the pool; the caller positions and initialises it. nullptr (and an
  // error naming the folder) when the catalogue has no template of the kind.
  PlatformBase* GetAvailablePlatform(PlatformType type);
  CollectibleBase* GetAvailableCollectible(CollectibleType type);
  Gate* GetAvailableGate();
  ObstacleBase* GetAvailableObstacle(ObstacleType type);
  // A new stand goes under `parent`; a reused one stays where it is.
  ShowroomObject* GetAvailableShowroom(gd::Transform* parent);

  // The record for a level index: a cached one, else the catalogue's (then cached), else, past the last authored
  // index, one at random among those cached (or among all records when none is cached yet), not cached.
  const LevelGenerationData* GetAvailableLevelGenerationData(int index);
  RaceCarTemplate* GetAvailableRaceCarTemplate(TierType tierType, int id);
  gd::Material* GetVariantMaterial(int id);

  // A level's hand-outs begin: everything handed out before may be handed out again (see above). Objects whose
  // reset is their switch off and on (the result platform, obstacles) go back to the pool now.
  void BeginLevel();
  // Every platform, obstacle, pick-up and gate still on but not handed out since BeginLevel back to the pool, in
  // that order and list order.
  void EndLevel();
  // Whether the pick-up at `index` of collectibleBases() belongs to the level being laid out (or, outside one, is
  // handed out at all).
  bool InUse(std::size_t index) const {
    return index < _collectibleBases.size() && _collectibleHeld[index].level == _level &&
           _collectibleBases[index]->Active();
  }
  // Every platform, obstacle, pick-up and gate back to the pool, in that order and list order.
  void DeactivateWholePool();
  void DeactivateObstacles();
  // Gives back the pick-up at `index` of collectibleBases(). Unlike a return the pool does not see, it keeps every
  // hand-out going on from where it stopped (its own kind's from `index` at the latest), so clearing pick-ups
  // between hand-outs does not make each next hand-out search the list from its start.
  void ReturnCollectible(std::size_t index);

  // Sizes of the pools, to check that warm generations make nothing new.
  std::size_t PlatformCount() const { return _platformBases.size(); }
  std::size_t ObstacleCount() const { return _obstacleBases.size(); }
  std::size_t CollectibleCount() const { return _collectibleBases.size(); }
  std::size_t GateCount() const { return _gates.size(); }
  std::size_t ShowroomCount() const { return _showroomObjects.size(); }
  const std::vector<PlatformBase*>& platformBases() const { return _platformBases; }
  const std::vector<CollectibleBase*>& collectibleBases() const { return _collectibleBases; }
  const std::vector<Gate*>& gates() const { return _gates; }

 private:
  // Where the next idle object of a kind can be: every object of the kind before `next` is handed out, as long as
  // no pooled object has been returned since `returns` (PoolReturns).
  struct Cursor {
    std::size_t next = 0;
    std::uint64_t returns = ~std::uint64_t{0};
  };
  // What the pool keeps of each object of a list, beside it, so that looking for one to hand out reads these and
  // not the objects themselves (thousands, spread over the heap).
  struct Held {
    std::uint32_t level;  // the level that last handed it out
    std::int32_t kind;    // its type within the list
    bool switched;        // reset by a switch off and on, not in place: switched off as a level begins
  };
  // The index of the first object of the kind that is idle or left over from the last level, or the list's size.
  template <class T>
  std::size_t FirstIdle(const std::vector<T*>& list, const std::vector<Held>& held, Cursor& cursor,
                        std::int32_t kind) const;
  // Hands out the object at `index`: switched on, or reset in place when still on.
  template <class T>
  T* HandOut(std::vector<T*>& list, std::vector<Held>& held, std::size_t index);
  // Adds a new copy (nullptr: nothing) of the kind to the list and hands it out.
  template <class T>
  T* HandOutNew(std::vector<T*>& list, std::vector<Held>& held, std::int32_t kind, T* copy);

  // Copies `prefab` (nullptr: reports the missing kind) and returns the copy's component T.
  template <class T>
  T* MakeCopy(const gd::Prefab* prefab, const std::string& what, gd::Transform* parent, bool init = false);

  AssetManager* _assetManager = nullptr;
  std::vector<PlatformBase*> _platformBases;
  std::vector<ObstacleBase*> _obstacleBases;
  std::vector<CollectibleBase*> _collectibleBases;
  std::vector<Gate*> _gates;
  // Beside the lists above, index for index.
  std::vector<Held> _platformHeld, _obstacleHeld, _collectibleHeld, _gateHeld;
  std::uint32_t _level = 0;
  std::vector<ShowroomObject*> _showroomObjects;
  std::vector<const LevelGenerationData*> _levelGenerationDatas;
  std::vector<RaceCarTemplate*> _raceCars;
  std::vector<gd::Material*> _variants;
  Cursor _platformCursors[3], _collectibleCursors[3], _gateCursor, _obstacleCursors[2];
};

}  // namespace game
