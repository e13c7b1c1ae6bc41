/*
 * Builds a level from pooled objects: platforms in a line along z, then pick-ups and gates section
 * by section, then keys. Init subscribes to the finish and restart events, warms the pools from
 * the authored records and runs the first generation; later events run GenerateLevel again.
 * GenerateLevel stores the chosen record in the shared LevelData, where the pick-up and key steps
 * read it back, and draws between the pool's BeginLevel and EndLevel. Order matters: platform
 * positions fix the stretch for pick-ups, and keys come last because they clear penalty blocks
 * already laid. OnInitialize must run before Init, since it supplies the pool.
 */
#include "game/level/LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/base/QuillExtensionMethods.h"
#include "game/base/Timer.h"
#include "game/core/PlayerCharacter.h"
#include "game/level/LevelEnumNames.h"
#include "game/racing/ResultPlatformController.h"
#include "game/runner/CollectibleBase.h"
#include "game/state/GameConfig.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "game/ui/SplashView.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/math/Vector.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

// [SECTION] start-up

void LevelGenerator::OnInitialize(LevelPoolManager* levelPoolManager, CharacterBase* characterBase,
                                  BenchmarkManager* benchmarkManager) {
  // Only the pool is required: GenerateLevel refuses to run without it, while the character and
  // the benchmark are checked for null at each use.
  _levelPoolManager = levelPoolManager;
  _mainCharacter = characterBase;
  _benchmarkManager = benchmarkManager;
  _currentLevel.reset();
  _startPosition = {0, -1, -5};
}

// The handlers capture this, so the generator must outlive the subscriptions. Filling and warming
// come before the first generation so that it can draw on copies that already exist.
void LevelGenerator::Init() {
  _platformDictionary.clear();
  if (_mainCharacter) {
    CharacterEventManager* events = _mainCharacter->GetEventManager();
    events->SubscribeEvent(CharacterEventType::ON_FINISH, [this] { GenerateLevel(GenerationType::NEW); });
    events->SubscribeEvent(CharacterEventType::ON_RESTART, [this] { GenerateLevel(GenerationType::RESTART); });
  }
  _counter = PlayerData::Instance().levelIndex;
  // The extra one is the first platform, which a record's length does not count: a longest record
  // of 40 asks for 41, while one of 10 still gets the floor of 25.
  FillDictionary(std::max(25, LongestLevel() + 1), 2);
  WarmPools();
  GenerateLevel(GenerationType::NEW);
}

// The most classic platforms a level of the content lays past the first, so that the loading screen makes them
// all: a long level's first generation would otherwise make hundreds in its frame.
int LevelGenerator::LongestLevel() const {
  // Starting from zero means that a missing pool, an empty catalogue or a negative length all give
  // 0.
  const AssetManager* assets = _levelPoolManager ? _levelPoolManager->assetManager() : nullptr;
  int longest = 0;
  if (assets)
    for (const auto& record : assets->levelGenerationDatas()) longest = std::max(longest, record->lenght);
  return longest;
}

void LevelGenerator::FillDictionary(int classicPlatformCount, int finishPlatformCount) {
  if (!_levelPoolManager) return;
  // Each draw activates its platform, so each makes a new copy: the pool starts with this many of each.
  for (int i = 0; i < classicPlatformCount; ++i)
    if (PlatformBase* p = _levelPoolManager->GetAvailablePlatform(PlatformType::CLASSIC))
      _platformDictionary[PlatformType::CLASSIC].push_back(p);
  for (int i = 0; i < finishPlatformCount; ++i)
    if (PlatformBase* p = _levelPoolManager->GetAvailablePlatform(PlatformType::FINISH))
      _platformDictionary[PlatformType::FINISH].push_back(p);
}

// Making copies is most of a generation's cost; made here, on the loading screen, later levels' frames make few or
// none. Keys and gates: as many as the largest authored level has. Pick-ups: each kind's expected share of the
// largest level's cells, plus the square root of its cells (about two standard deviations of the random split), so
// a generation rarely makes more than a handful; warming every cell for both kinds would double the pooled
// pick-ups, and every frame walks them. Each draw activates its copy, so the next one is new; the generation puts
// them all back.
void LevelGenerator::WarmPools() {
  const AssetManager* assets = _levelPoolManager ? _levelPoolManager->assetManager() : nullptr;
  if (!assets) return;
  // Each maximum is taken separately over all records, so the pick-up counts may come from one
  // level and the gate count from another.
  std::size_t nutritive = 0, reductive = 0, keys = 0, gates = 0;
  for (const auto& record : assets->levelGenerationDatas()) {
    double n = 0, r = 0, cells = 0;
    std::size_t g = 0;
    for (const LevelSection& section : record->levelSections) {
      const double c = MostPickUps(section, _collectibleLaneCount);
      // The ratio is clamped so that an authored value outside 0 to 1 cannot make either expected
      // share negative.
      const double ratio = std::clamp(static_cast<double>(section.reductiveRatio), 0.0, 1.0);
      n += c * (1 - ratio);
      r += c * ratio;
      cells += c;
      g += section.gateDatas.size();
    }
    // Worked example: one section of 100 cells with a reductive ratio of 0.25 expects 75 nutritive
    // and 25 reductive pick-ups; the margin is 10, so 85 and 35 are requested. A kind with no
    // expected share gets no margin either.
    const double margin = std::sqrt(cells);
    if (r > 0) reductive = std::max(reductive, static_cast<std::size_t>(std::ceil(r + margin)));
    if (n > 0) nutritive = std::max(nutritive, static_cast<std::size_t>(std::ceil(n + margin)));
    keys = std::max(keys, record->keys.size());
    gates = std::max(gates, g);
  }
  // A kind without a template is left to the generation, which reports it where it is needed.
  auto draw = [&](CollectibleType type, std::size_t count) {
    for (std::size_t i = 0; i < count && assets->GetCollectible(type); ++i)
      if (!_levelPoolManager->GetAvailableCollectible(type)) return;
  };
  draw(CollectibleType::NUTRITIVE, nutritive);
  draw(CollectibleType::REDUCTIVE, reductive);
  draw(CollectibleType::KEY, keys);
  for (std::size_t i = 0; i < gates && assets->GetGate(); ++i)
    if (!_levelPoolManager->GetAvailableGate()) break;
}

// Gives an upper bound for the scattered pattern and the exact cell count for the other two. It
// must stay in step with the pattern functions, or the pools are warmed for the wrong amount.
int LevelGenerator::MostPickUps(const LevelSection& section, int laneCount) {
  const std::vector<std::int32_t>& args = section.patternArgs;
  switch (section.patternType) {
    case CollectiblePatternType::NONE:
      // NoPattern starts its last row with at least one pick-up outstanding and may add laneCount
      // - 1, so the total is at most args[0] - 1 + laneCount - 1. For a count of 10 on 5 lanes
      // that is 13.
      return args.empty() || laneCount < 2 ? 0 : std::max(args[0], 0) + laneCount - 2;
    case CollectiblePatternType::RECTANGLE:
      if (args.size() < 2) return 0;  // the generation reports it
      break;
    case CollectiblePatternType::TRIANGLE:
      break;
  }
  // Only the row sizes matter here, so the lane positions passed in are all zero.
  int cells = 0;
  for (const std::vector<float>& row : GetCollectibleLocationsBySection(std::vector<float>(laneCount), section))
    cells += static_cast<int>(row.size());
  return cells;
}

// [SECTION] one generation

void LevelGenerator::SelectLevelSettings(GenerationType generationType) {
  // Saturating: a record at the last level index (2147483647) must not overflow the counter.
  if (generationType == GenerationType::NEW) _counter = gd::mathf::AddSaturated(_counter, 1);
  // A restart keeps the counter, so length and difficulty are looked up for the same number again.
  // GenerateLevel dereferences _currentLevel, so this has to run first.
  _currentLevel.emplace(_counter, GameConfig::GetLevelLength(_counter), GameConfig::GetLevelDifficulty(_counter));
}

// The record is asked for by the player's saved index, not by _counter, so a restart asks for the
// same index as long as the saved one has not moved. The result may be null, which GenerateLevel
// checks.
void LevelGenerator::SetLevelData() {
  LevelData& levelData = LevelData::Instance();
  levelData.CurrentLevelIndex = PlayerData::Instance().levelIndex;
  levelData.CurrentLevelGenerationData =
      _levelPoolManager ? _levelPoolManager->GetAvailableLevelGenerationData(levelData.CurrentLevelIndex) : nullptr;
}

// Takes a percentage. GenerateLevel reports rising values from 7 to 45 as its steps finish, and
// the timer reports 100; a generation that returns early stays at the last value reported.
void LevelGenerator::ReportProgress(float percentage) {
  QuillExtensionMethods::SafeInvoke(SplashView::OnLoadStatusChanged, percentage);
}

// Each missing platform ends the generation at once, whereas a missing pick-up, key or gate is
// skipped and the rest is still built. The notifications at the end are reached only when all
// platforms were laid.
void LevelGenerator::GenerateLevel(GenerationType generationType) {
  if (!_levelPoolManager) {
    gd::Log::Error("LevelGenerator: OnInitialize must hand over the pools before a level is generated");
    return;
  }
  SelectLevelSettings(generationType);
  SetLevelData();
  _levelPoolManager->BeginLevel();
  // What the last level held and this one leaves unused goes back to the pool however the generation ends.
  struct LeftOver {
    LevelPoolManager* pool;
    // Clearing the pointer makes a second call do nothing, so the explicit return further down and
    // the destructor together end the level once.
    void Return() {
      if (pool) pool->EndLevel();
      pool = nullptr;
    }
    ~LeftOver() { Return(); }
  } leftOver{_levelPoolManager};

  gd::Log::Message("Level Index: " + std::to_string(_currentLevel->LevelIndex) +
                   " | Level Lenght: " + ToString(_currentLevel->LevelLength) +
                   " | Level Difficulty: " + ToString(_currentLevel->LevelDifficulty));

  LevelData& levelData = LevelData::Instance();
  const LevelGenerationData* data = levelData.CurrentLevelGenerationData;
  if (!data) {
    gd::Log::Error("LevelGenerator: no level record to build level index " +
                   std::to_string(levelData.CurrentLevelIndex) + " from; add records under \"" +
                   AssetManager::LEVEL_GENERATION_DATA_PATH + "\"");
    return;
  }

  PlatformBase* first = _levelPoolManager->GetAvailablePlatform(PlatformType::CLASSIC);
  if (!first) return;  // the pool has reported the missing template
  gd::Transform& firstTransform = first->gameObject()->transform();
  firstTransform.SetPosition(_startPosition);
  // lastPosition and increaseAmount carry the chain: the centre of the platform laid last and half
  // its length. UpdateObjectPosition updates both, so platforms have to be placed in track order.
  gd::Vector3 lastPosition = _startPosition;
  float increaseAmount = firstTransform.localScale().z * 0.5f;
  float platformWidth = firstTransform.localScale().x;
  float z0 = firstTransform.position().z;
  if (_mainCharacter) _mainCharacter->transform()->SetPosition({firstTransform.position().x, 0, z0});
  _platformSize = firstTransform.localScale();
  ReportProgress(7);

  // Ends as the centre of the last ordinary platform, which is where the pick-up stretch finishes.
  float z1 = z0;
  for (int i = 0; i < data->lenght; ++i) {
    PlatformBase* platform = _levelPoolManager->GetAvailablePlatform(PlatformType::CLASSIC);
    if (!platform) return;
    UpdateObjectPosition(platform->gameObject()->transform(), lastPosition, increaseAmount);
    z1 = platform->gameObject()->transform().position().z;
  }
  ReportProgress(25);

  PlatformBase* finish = _levelPoolManager->GetAvailablePlatform(PlatformType::FINISH);
  if (!finish) return;
  UpdateObjectPosition(finish->gameObject()->transform(), lastPosition, increaseAmount);
  _runStartZ = z0;
  // The run ends at the near edge of the finish platform, not at its centre: a centre at z = 100
  // and a length of 20 give 90.
  _runEndZ = finish->gameObject()->transform().position().z - finish->gameObject()->transform().localScale().z * 0.5f;
  ReportProgress(30);

  PlatformBase* result = _levelPoolManager->GetAvailablePlatform(PlatformType::RESULT);
  if (!result) return;
  UpdateObjectPosition(result->gameObject()->transform(), lastPosition, increaseAmount);
  // The platform comes from the pool and can still carry cars of an earlier level, so those are
  // put away before the new ones are made.
  if (auto* controller = result->GetComponent<ResultPlatformController>()) {
    controller->DeactivateSpawnedRaceCars();
    controller->GenerateOpponentCar();
    controller->GenerateSelectableCars();
  }
  levelData.parkingLotAreaPosition = result->gameObject()->transform().position();
  ReportProgress(35);

  // The stretch starts one platform length past the first centre. With platforms 20 long, z0 = -5
  // and three ordinary platforms, the centres are 15, 35 and 55, so the stretch runs from 15 to
  // 55.
  GenerateCollectibles(z0 + _platformSize.z, z1);
  ReportProgress(40);
  GenerateKeys(z0 + _platformSize.z, z1, platformWidth);
  // Done here rather than left to the destructor, so that leftovers of the previous level are back
  // in the pool before any listener hears that the level is ready.
  leftOver.Return();
  ReportProgress(45);

  PlayerData& player = PlayerData::Instance();
  if (!player.isPerformanceMeasured && _benchmarkManager) _benchmarkManager->Measure();
  // The first run also measures the frame rate, so the loading bar waits longer for it.
  Timer::Instance().TimerWait(*this, player.isPerformanceMeasured ? 2.0f : 6.0f, [] { ReportProgress(100); });

  QuillExtensionMethods::SafeInvoke(OnLevelGenerated, *_currentLevel);
  if (_mainCharacter) _mainCharacter->GetEventManager()->InvokeEvent(CharacterEventType::ON_LEVEL_GENERATED);
  // Raised after both notifications, so listeners that run during them still see the previous
  // count.
  player.IncreaseGeneratedLevelCount();
  if (!player.tutorialCompleted)
    if (auto* playerCharacter = gameObject()->scene().FindObjectOfType<PlayerCharacter>())
      playerCharacter->StartTutorial();
}

// Lays an object end to end with the one before it, whatever their lengths: after a platform 20
// long, one 30 long is moved 10 + 15 = 25 from the previous centre. Lengths come from
// localScale().z, so a template's z scale has to equal its length.
void LevelGenerator::UpdateObjectPosition(gd::Transform& objTransform, gd::Vector3& lastPosition,
                                          float& increaseAmount) {
  float halfLength = objTransform.localScale().z * 0.5f;
  objTransform.SetPosition(lastPosition);
  // The shift is along the object's own z axis, so a rotated template would turn the track from
  // here on.
  objTransform.Translate({0, 0, increaseAmount + halfLength}, gd::Space::Self);
  lastPosition = objTransform.position();
  increaseAmount = halfLength;
}

// [SECTION] pick-ups and gates

void LevelGenerator::GenerateCollectibles(float startPositionOnAxisZ, float finishPositionOnAxisZ) {
  // Dereferenced without a check: GenerateLevel has already returned if there is no record.
  const LevelGenerationData& data = *LevelData::Instance().CurrentLevelGenerationData;
  std::vector<SectionSpace> spaces =
      CalculateSectionSpaces(startPositionOnAxisZ, finishPositionOnAxisZ, data.SectionCount());
  // Pick-ups and gates are independent: a section without pattern arguments can still have gates,
  // and both use the same space.
  for (int k = 0; k < data.SectionCount(); ++k) {
    const LevelSection& section = data.levelSections[static_cast<std::size_t>(k)];
    if (!section.patternArgs.empty())
      CreateCollectiblesInSpecifiedLocations(spaces[static_cast<std::size_t>(k)], section);
    if (!section.gateDatas.empty()) GenerateGateBySection(spaces[static_cast<std::size_t>(k)], section.gateDatas);
  }
}

std::vector<LevelGenerator::SectionSpace> LevelGenerator::CalculateSectionSpaces(float start, float finish,
                                                                                 int sectionCount) {
  std::vector<SectionSpace> spaces;
  if (sectionCount < 1) return spaces;
  // The last 10 units before the finish stay free. From 15 to 55 with two sections, each is (55 -
  // 10 - 15) / 2 = 15 long, giving 15 to 30 and 30 to 45.
  float length = (finish - 10 - start) / static_cast<float>(sectionCount);
  float sectionStart = start;
  for (int i = 0; i < sectionCount; ++i) {
    float sectionEnd = sectionStart + length;  // summed one after another, as laid
    spaces.push_back({sectionStart, sectionEnd});
    sectionStart = sectionEnd;
  }
  return spaces;
}

// Returns lane centres in ascending x, with x = 0 at index laneCount / 2; CentredRun and the gate
// columns rely on that. An even count has one more lane on the left: width 10 gives -4, -2, 0, 2,
// 4 for five lanes and -5, -2.5, 0, 2.5 for four.
std::vector<float> LevelGenerator::CalculateLanes(int laneCount, float platformWidth) {
  std::vector<float> lanes;
  if (laneCount < 1) return lanes;
  float w = platformWidth / static_cast<float>(laneCount);
  lanes.reserve(static_cast<std::size_t>(laneCount));
  lanes.push_back(0);
  float d = w;
  // Odd steps add a lane on the left and even steps its mirror on the right; the distance grows
  // only after the right one, so both sides use the same offsets.
  for (int i = 1; i < laneCount; ++i) {
    if (i % 2 == 1) {
      lanes.insert(lanes.begin(), -d);
    } else {
      lanes.push_back(d);
      d += w;
    }
  }
  return lanes;
}

void LevelGenerator::CreateCollectiblesInSpecifiedLocations(SectionSpace sectionSpace,
                                                            const LevelSection& sectionData) {
  std::vector<float> lanes = CalculateLanes(_collectibleLaneCount);
  Rows rows = GetCollectibleLocationsBySection(lanes, sectionData);
  CreateCollectiblesByLocations(rows, sectionSpace[0], sectionSpace[1], sectionData);
}

LevelGenerator::Rows LevelGenerator::GetCollectibleLocationsBySection(const std::vector<float>& lanes,
                                                                      const LevelSection& section) {
  switch (section.patternType) {
    case CollectiblePatternType::NONE:
      return NoPattern(lanes, section.patternArgs);
    case CollectiblePatternType::TRIANGLE:
      return TrianglePattern(lanes, section.patternArgs);
    case CollectiblePatternType::RECTANGLE:
      return RectanglePattern(lanes, section.patternArgs);
  }
  // Reached only by a value outside the enumeration; no rows means no pick-ups.
  return {};
}

namespace {

// The `runLength` lanes centred on the lane at x = 0 (index lanes / 2), fewer where the list ends.
std::vector<float> CentredRun(const std::vector<float>& lanes, int runLength) {
  int m = static_cast<int>(lanes.size());
  int c = m / 2;
  // With five lanes, a run of 3 takes indices 1 to 3 and a run of 2 takes 1 and 2, leaning left.
  // The clamp keeps the start inside the list when the run is longer than the lanes, and a run of
  // zero or less comes out empty.
  int start = std::clamp(c - runLength / 2, 0, c);
  int end = std::min(start + std::max(runLength, 0), m);
  return std::vector<float>(lanes.begin() + start, lanes.begin() + std::max(start, end));
}

}  // namespace

// args[0] is the number of rows. Each row is one lane wider than the last until the platform is
// full: 7 rows on 5 lanes hold 1, 2, 3, 4, 5, 5 and 5 pick-ups.
LevelGenerator::Rows LevelGenerator::TrianglePattern(const std::vector<float>& lanes,
                                                     const std::vector<std::int32_t>& args) {
  Rows rows;
  if (args.empty()) return rows;
  int m = static_cast<int>(lanes.size());
  for (int k = 0; k < args[0]; ++k) rows.push_back(CentredRun(lanes, std::min(k + 1, m)));
  return rows;
}

// args[0] is the row count and args[1] the pick-ups per row; more columns than lanes are cut to
// the lane count.
LevelGenerator::Rows LevelGenerator::RectanglePattern(const std::vector<float>& lanes,
                                                      const std::vector<std::int32_t>& args) {
  Rows rows;
  if (args.size() < 2) {
    gd::Log::Error("LevelGenerator: a RECTANGLE section needs a row count and a column count");
    return rows;
  }
  for (int k = 0; k < args[0]; ++k) rows.push_back(CentredRun(lanes, args[1]));
  return rows;
}

// args[0] is the least number of pick-ups to scatter, not the exact one, because the last row is
// kept whole. A count of 4 with row sizes 3, 0 and 4 gives 7 pick-ups in three rows.
LevelGenerator::Rows LevelGenerator::NoPattern(const std::vector<float>& lanes, const std::vector<std::int32_t>& args) {
  Rows rows;
  if (args.empty()) return rows;
  int m = static_cast<int>(lanes.size());
  // A row holds at most m - 1 lanes, so with fewer than two lanes the count could never be reached.
  if (m < 2) {
    gd::Log::Error("LevelGenerator: scattered pick-ups need at least two lanes");
    return rows;
  }
  int remaining = args[0];
  while (remaining > 0) {
    // A draw of 0 adds an empty row, which brings the count no closer but leaves a gap of one
    // spacing on the track.
    int a = gd::Random::Range(0, m);
    // Cutting a shuffled copy to length picks lanes at random without putting two pick-ups of a
    // row in the same place.
    std::vector<float> row = QuillExtensionMethods::Shuffle(lanes);
    row.resize(static_cast<std::size_t>(a));
    rows.push_back(std::move(row));
    remaining -= a;
  }
  return rows;
}

// Rows start at startPos. Without static spacing they share the section evenly: 6 rows over 30
// units lie 5 apart and the last is at 25, which keeps it off the next section's first row. Static
// spacing ignores the section's end, so many rows can run past it.
void LevelGenerator::CreateCollectiblesByLocations(const Rows& locations, float startPos, float finishPos,
                                                   const LevelSection& sectionData) {
  if (locations.empty()) return;
  float spacing =
      sectionData.isStaticSpacing ? sectionData.spacing : (finishPos - startPos) / static_cast<float>(locations.size());
  int value = GameConfig::Instance().collectibleValue;
  float z = startPos;
  for (const std::vector<float>& row : locations) {
    for (float x : row) {
      // Drawn separately for each cell, so the ratio is a probability and not a quota: at 0.25
      // about a quarter of the cells are reductive, but a small section can differ widely.
      float u = gd::Random::Range(0.0f, 1.0f);
      CollectibleType type = u <= sectionData.reductiveRatio ? CollectibleType::REDUCTIVE : CollectibleType::NUTRITIVE;
      CollectibleBase* collectible = _levelPoolManager->GetAvailableCollectible(type);
      if (!collectible) continue;
      collectible->SetValue(value);
      gd::Transform& t = collectible->gameObject()->transform();
      // Only x and z are set; the height the object already has is kept.
      t.SetPosition({x, t.position().y, z});
    }
    z += spacing;
  }
}

void LevelGenerator::GenerateGateBySection(SectionSpace sectionSpace, const std::vector<GateData>& gateDatas) {
  std::vector<float> lanes = CalculateLanes(_gateLaneCount);
  LevelData& levelData = LevelData::Instance();
  for (const GateData& data : gateDatas) {
    Gate* gate = _levelPoolManager->GetAvailableGate();
    if (!gate) continue;
    gd::Vector3 position = CalculateGatePosition(sectionSpace, lanes, data.positionInSection);
    gate->showDescription = data.showDescription;
    gate->cell = data.positionInSection;
    gate->gameObject()->transform().SetPosition(position);
    gate->Init(data.pieceType, data.brand, data.pieceQuality, data.gatePrice, data.pieceValue);
    // Each value is truncated before it is added, so two gates worth 1.5 count 2 in total, not 3.
    levelData.TotalPowerThatCanBeCollected += static_cast<int>(data.pieceValue);
  }
}

// Maps the cell number to a place: the remainder by 3 is the column and the quotient the row.
// MIDDLE_LEFT (5) gives column 2, the left lane, and row 1.
gd::Vector3 LevelGenerator::CalculateGatePosition(SectionSpace sectionSpace, const std::vector<float>& lanes,
                                                  GatePosition positionInSection) {
  int cell = static_cast<int>(positionInSection);
  // Catches a value cast from a bad integer before it is used as an index; the gate is then placed
  // at the origin.
  if (cell < 0 || cell > 8) return gd::Vector3::Zero();
  if (lanes.size() < 4) {
    gd::Log::Error("LevelGenerator: gate cells need at least 4 gate lanes");
    return gd::Vector3::Zero();
  }
  float s = sectionSpace[0];
  float e = sectionSpace[1];
  static constexpr int kColumnLane[3] = {3, 2, 1};  // right, centre, left
  // The rows stand at the start, one third of the way and the end of the section: 10, 20 and 40
  // for a section from 10 to 40.
  float rowZ[3] = {s, s + (e - s) / 3, e};
  return {lanes[static_cast<std::size_t>(kColumnLane[cell % 3])], -0.5f, rowZ[cell / 3]};
}

void LevelGenerator::GenerateKeys(float startPositionOnAxisZ, float finishPositionOnAxisZ, float platformWidth) {
  const LevelGenerationData& data = *LevelData::Instance().CurrentLevelGenerationData;
  if (data.keys.empty()) return;
  // The blocks a key may clear, found by their place along the track rather than by a walk over every pick-up per
  // key. Keys and the money that replaces a block are never blocks, so the list holds for every key.
  std::vector<Penalty> penalties;
  const std::vector<CollectibleBase*>& pool = _levelPoolManager->collectibleBases();
  for (std::size_t i = 0; i < pool.size(); ++i) {
    CollectibleBase* block = pool[i];
    // The pool also lists objects that are not in use, so both the state and the kind are tested.
    if (!_levelPoolManager->InUse(i) || block->CollectibleType() != CollectibleType::REDUCTIVE) continue;
    const gd::Vector3 at = block->gameObject()->transform().position();
    penalties.push_back({at.z, at.x, i});
  }
  // Sorted by z because ClearPenaltiesAround finds its window by binary search.
  std::stable_sort(penalties.begin(), penalties.end(), [](const Penalty& a, const Penalty& b) { return a.z < b.z; });
  for (const KeyPositionInfo& key : data.keys) {
    CollectibleBase* collectible = _levelPoolManager->GetAvailableCollectible(CollectibleType::KEY);
    if (!collectible) continue;
    gd::Transform& t = collectible->gameObject()->transform();
    // Turns the percentage into an offset from the platform's centre line: 25 percent of a width
    // of 8 gives 2 - 4 = -2.
    float x = key.widthPercent / 100 * platformWidth - 0.5f * platformWidth;
    // Keys use the whole stretch, including the last 10 units that the sections leave free: 50
    // percent of 15 to 55 is 35.
    float z = startPositionOnAxisZ + (finishPositionOnAxisZ - startPositionOnAxisZ) * (key.lengthPercent / 100);
    t.SetPosition({x, t.position().y, z});
    ClearPenaltiesAround(x, z, penalties);
  }
}

// Replaces every penalty block in a rectangle around the key with money at the same x and z. Both
// limits are strict, so a block exactly at the limit stays. The list has to be sorted by z.
void LevelGenerator::ClearPenaltiesAround(float x, float z, const std::vector<Penalty>& penalties) {
  const int value = GameConfig::Instance().collectibleValue;
  // The blocks near the key in the pool's list order, the order in which they are swapped for money.
  thread_local std::vector<Penalty> near;
  // The vector is thread_local and keeps the previous key's blocks until it is cleared.
  near.clear();
  // The window is twice as wide as the test so that rounding at its edges loses no block.
  auto first = std::lower_bound(penalties.begin(), penalties.end(), z - 2 * kKeyClearAlong,
                                [](const Penalty& p, float v) { return p.z < v; });
  for (auto it = first; it != penalties.end() && it->z <= z + 2 * kKeyClearAlong; ++it)
    if (std::fabs(it->x - x) < kKeyClearAcross && std::fabs(it->z - z) < kKeyClearAlong) near.push_back(*it);
  std::sort(near.begin(), near.end(), [](const Penalty& a, const Penalty& b) { return a.index < b.index; });
  for (const Penalty& penalty : near) {
    // The list is not updated as blocks go, so a block near two keys shows up twice; the first key
    // has already returned it. Its slot cannot be back in use as a penalty, because only keys and
    // money are drawn after the list is made.
    if (!_levelPoolManager->InUse(penalty.index)) continue;
    _levelPoolManager->ReturnCollectible(penalty.index);
    CollectibleBase* money = _levelPoolManager->GetAvailableCollectible(CollectibleType::NUTRITIVE);
    // The block has already gone back, so without a replacement the place simply stays empty.
    if (!money) continue;
    money->SetValue(value);
    gd::Transform& t = money->gameObject()->transform();
    t.SetPosition({penalty.x, t.position().y, penalty.z});
  }
}

}  // namespace game
