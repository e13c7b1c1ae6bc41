// Lays out the whole run of a level from the authored record of the player's level index: a straight track of
// platforms along +z from (0, -1, -5), the finish and result platforms behind it, each section's pick-ups in their
// pattern and its part gates in their cells, and the keys. Everything comes from the pools, handed out as from an
// emptied pool (what the last level held is reused in place, the rest of it put back at the end), so each
// generation starts from a bare track. Runs at start-up and again on ON_FINISH (a new level) and
// ON_RESTART (the same level again).
//
// Coordinates: x across the track (negative is left), y up, z along it. A platform's length is its scale z, its
// width its scale x; platforms are never rotated.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "game/base/Hook.h"
#include "game/core/CharacterBase.h"
#include "game/level/Level.h"
#include "game/level/LevelEnums.h"
#include "game/level/LevelPoolManager.h"
#include "game/level/LevelSection.h"
#include "game/services/BenchmarkManager.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace game {

class LevelGenerator : public gd::Component {
 public:
  // Rows of pick-ups, numbered from 0 in the order they are laid along the track; a row is a list of lane offsets.
  using Rows = std::vector<std::vector<float>>;
  // Start and end z of one section.
  using SectionSpace = std::array<float, 2>;

  // The level-generated hook: called at the end of every generation with the level just built.
  CallbackList<const Level&> OnLevelGenerated;

  // Injection: stores the three, forgets the last level and sets the start position to (0, -1, -5).
  void OnInitialize(LevelPoolManager* levelPoolManager, CharacterBase* characterBase,
                    BenchmarkManager* benchmarkManager);
  // Start-up: subscribes to the level channel, takes the saved level index as the counter, warms the platform
  // pool (25 classic, 2 finish), warms the pick-up, key and gate pools for the largest authored level and
  // generates the first level.
  void Init();

  const std::optional<Level>& CurrentLevel() const { return _currentLevel; }
  gd::Vector3 PlatformSize() const { return _platformSize; }
  // The run of the level last built, along z: where the runner stands at the start and the finish platform's near
  // face, which ends the run (equal before the first level).
  float RunStartZ() const { return _runStartZ; }
  float RunEndZ() const { return _runEndZ; }
  static int Counter() { return _counter; }

  // [SECTION] layout steps, public so that their geometry can be checked on its own

  // Lane offsets across a track of `platformWidth`, ascending, one lane at x = 0 (an even count has one more lane
  // on the left): 5 lanes of width w give [-2w, -w, 0, w, 2w].
  static std::vector<float> CalculateLanes(int laneCount, float platformWidth);
  std::vector<float> CalculateLanes(int laneCount) const { return CalculateLanes(laneCount, _platformSize.x); }
  // `sectionCount` equal sections from `start` to 10 units short of `finish`.
  static std::vector<SectionSpace> CalculateSectionSpaces(float start, float finish, int sectionCount);
  static Rows GetCollectibleLocationsBySection(const std::vector<float>& lanes, const LevelSection& section);
  // Rows widening by one lane from 1 up to all lanes. args: [row count].
  static Rows TrianglePattern(const std::vector<float>& lanes, const std::vector<std::int32_t>& args);
  // Equal centred rows. args: [row count, column count].
  static Rows RectanglePattern(const std::vector<float>& lanes, const std::vector<std::int32_t>& args);
  // Scattered rows of 0 to (lanes - 1) random lanes until the count is reached. args: [collectible count].
  static Rows NoPattern(const std::vector<float>& lanes, const std::vector<std::int32_t>& args);
  // The most pick-ups a section can place across `laneCount` lanes: its pattern's cells; scattered rows stop once
  // their count is reached, so they overshoot it by laneCount - 2 at the most.
  static int MostPickUps(const LevelSection& section, int laneCount);
  // The gate's place for a cell: columns lanes[3], lanes[2], lanes[1] (right, centre, left); rows at the section's
  // start, one third of it and its end; y -0.5. A value that is no cell gives the origin.
  static gd::Vector3 CalculateGatePosition(SectionSpace sectionSpace, const std::vector<float>& lanes,
                                           GatePosition positionInSection);
  // Puts the object right behind the previous one: centre at `lastPosition`, then forward by `increaseAmount` plus
  // half its length; both references then describe this object.
  static void UpdateObjectPosition(gd::Transform& objTransform, gd::Vector3& lastPosition, float& increaseAmount);

  // A penalty block dealt closer than this to a key, across and along the track, is dealt as money instead: a
  // key is a prize, and picking it up must not cost (a runner is about 0.8 wide).
  static constexpr float kKeyClearAcross = 1.2f;
  static constexpr float kKeyClearAlong = 2.5f;

 private:
  void GenerateLevel(GenerationType generationType);
  void SelectLevelSettings(GenerationType generationType);
  void SetLevelData();
  void FillDictionary(int classicPlatformCount, int finishPlatformCount);
  int LongestLevel() const;
  void WarmPools();
  void GenerateKeys(float startPositionOnAxisZ, float finishPositionOnAxisZ, float platformWidth);
  // A handed-out penalty block: where it stands and its place in the pool's list.
  struct Penalty {
    float z, x;
    std::size_t index;
  };
  // `penalties` sorted by z; the cleared ones stay in it (they are inactive and skipped).
  void ClearPenaltiesAround(float x, float z, const std::vector<Penalty>& penalties);
  void GenerateCollectibles(float startPositionOnAxisZ, float finishPositionOnAxisZ);
  void CreateCollectiblesInSpecifiedLocations(SectionSpace sectionSpace, const LevelSection& sectionData);
  void CreateCollectiblesByLocations(const Rows& locations, float startPos, float finishPos,
                                     const LevelSection& sectionData);
  void GenerateGateBySection(SectionSpace sectionSpace, const std::vector<GateData>& gateDatas);
  static void ReportProgress(float percentage);

  static inline int _counter = 0;
  static inline StaticReset _counterReset{[] { _counter = 0; }};

  std::optional<Level> _currentLevel;
  CharacterBase* _mainCharacter = nullptr;
  LevelPoolManager* _levelPoolManager = nullptr;
  BenchmarkManager* _benchmarkManager = nullptr;
  gd::Vector3 _startPosition{0, -1, -5};
  gd::Vector3 _platformSize{};
  float _runStartZ = 0;
  float _runEndZ = 0;
  int _collectibleLaneCount = 5;
  int _gateLaneCount = 5;
  std::map<PlatformType, std::deque<PlatformBase*>> _platformDictionary;
};

}  // namespace game
