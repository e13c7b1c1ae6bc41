// The object pools: reuse before copying, kinds kept apart, and the cached records.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "LevelTestSupport.h"
#include "game/level/LevelPoolManager.h"
#include "platform/scene/GameObject.h"

namespace game::test {
namespace {

// Takes objects from a LevelPoolManager, returns them and takes them again, comparing pointers and
// counts to tell reuse from copying. An object counts as idle once it is deactivated, so a test
// has to hand objects back before it can expect to see them again. Level records, car models and
// paints pass through the same manager but are shared with the catalogue rather than copied.
class PoolTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    assets = std::make_unique<AssetManager>(resources);
    gd::GameObject* holder = engine.scene().CreateObject("LevelPoolManager");
    // The offset makes a new copy's position telling: a copy that merely took on its parent's
    // placement would appear at x = 100.
    holder->transform().SetPosition({100, 0, 0});
    pool = holder->AddComponent<LevelPoolManager>();
    pool->OnInitialize(assets.get());
  }

  std::unique_ptr<AssetManager> assets;
  LevelPoolManager* pool = nullptr;
};

TEST_F(PoolTest, IdleCopiesAreReusedInListOrderBeforeNewOnesAreMade) {
  PlatformBase* first = pool->GetAvailablePlatform(PlatformType::CLASSIC);
  PlatformBase* second = pool->GetAvailablePlatform(PlatformType::CLASSIC);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);  // both were handed out, so the second call had to copy again
  EXPECT_EQ(pool->PlatformCount(), 2u);

  pool->DeactivateWholePool();
  EXPECT_FALSE(first->Active());
  EXPECT_FALSE(first->gameObject()->activeSelf());
  EXPECT_EQ(pool->GetAvailablePlatform(PlatformType::CLASSIC), first);
  EXPECT_EQ(pool->GetAvailablePlatform(PlatformType::CLASSIC), second);
  // The count covers objects made, idle or active, so it staying at 2 proves that both later
  // requests were served by reuse.
  EXPECT_EQ(pool->PlatformCount(), 2u);
  EXPECT_TRUE(second->Active());
  EXPECT_TRUE(second->gameObject()->activeInHierarchy());
}

// Hand-outs go on from where the last one stopped; an object that returns itself (a collected pick-up, a bought
// gate) before that point must still be the next one handed out, ahead of later idle ones and of a new copy.
TEST_F(PoolTest, AnObjectThatReturnsItselfIsHandedOutAgainFirst) {
  std::vector<CollectibleBase*> coins;
  for (int i = 0; i < 4; ++i) coins.push_back(pool->GetAvailableCollectible(CollectibleType::NUTRITIVE));
  Gate* gateA = pool->GetAvailableGate();
  Gate* gateB = pool->GetAvailableGate();
  coins[3]->Deactivate();
  coins[1]->Deactivate();
  gateA->Deactivate();
  EXPECT_EQ(pool->GetAvailableCollectible(CollectibleType::NUTRITIVE), coins[1]);
  EXPECT_EQ(pool->GetAvailableCollectible(CollectibleType::NUTRITIVE), coins[3]);
  EXPECT_EQ(pool->GetAvailableGate(), gateA);
  EXPECT_EQ(pool->CollectibleCount(), 4u);
  EXPECT_EQ(pool->GateCount(), 2u);
  EXPECT_NE(pool->GetAvailableGate(), gateB);  // gate B is still handed out: a new copy
  EXPECT_EQ(pool->GateCount(), 3u);
}

TEST_F(PoolTest, AnIdleObjectOfAnotherKindIsNeverHandedOut) {
  PlatformBase* finish = pool->GetAvailablePlatform(PlatformType::FINISH);
  CollectibleBase* key = pool->GetAvailableCollectible(CollectibleType::KEY);
  pool->DeactivateWholePool();

  // An idle finish platform is available at this point, yet the request has to make a classic copy
  // instead of handing it out.
  PlatformBase* classic = pool->GetAvailablePlatform(PlatformType::CLASSIC);
  EXPECT_NE(classic, finish);
  EXPECT_EQ(classic->PlatformType(), PlatformType::CLASSIC);
  EXPECT_FALSE(finish->Active());
  CollectibleBase* money = pool->GetAvailableCollectible(CollectibleType::NUTRITIVE);
  EXPECT_NE(money, key);
  EXPECT_EQ(money->CollectibleType(), CollectibleType::NUTRITIVE);

  pool->DeactivateWholePool();
  EXPECT_EQ(pool->GetAvailablePlatform(PlatformType::FINISH), finish);
  EXPECT_EQ(pool->GetAvailableCollectible(CollectibleType::KEY), key);
  // One finish and one classic platform make two, and one key and one money pick-up make two; the
  // last requests added nothing.
  EXPECT_EQ(pool->PlatformCount(), 2u);
  EXPECT_EQ(pool->CollectibleCount(), 2u);
}

TEST_F(PoolTest, AReturnedPickUpIsTheFirstIdleOfItsKindAgainAndOtherKindsGoOn) {
  std::vector<CollectibleBase*> blocks, money;
  for (int i = 0; i < 3; ++i) {
    blocks.push_back(pool->GetAvailableCollectible(CollectibleType::REDUCTIVE));
    money.push_back(pool->GetAvailableCollectible(CollectibleType::NUTRITIVE));
  }
  const auto indexOf = [&](CollectibleBase* c) {
    const auto& list = pool->collectibleBases();
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), c) - list.begin());
  };
  // Two blocks back, the later first: the earlier is the next one handed out, then the later.
  pool->ReturnCollectible(indexOf(blocks[2]));
  pool->ReturnCollectible(indexOf(blocks[0]));
  EXPECT_FALSE(blocks[0]->Active());
  CollectibleBase* fresh = pool->GetAvailableCollectible(CollectibleType::NUTRITIVE);
  EXPECT_EQ(pool->CollectibleCount(), 7u);  // no idle money: a new copy
  EXPECT_EQ(fresh, pool->collectibleBases().back());
  EXPECT_EQ(pool->GetAvailableCollectible(CollectibleType::REDUCTIVE), blocks[0]);
  EXPECT_EQ(pool->GetAvailableCollectible(CollectibleType::REDUCTIVE), blocks[2]);
  EXPECT_EQ(pool->CollectibleCount(), 7u);
  // A return the pool does not see still makes every kind look again.
  money[1]->Deactivate();
  EXPECT_EQ(pool->GetAvailableCollectible(CollectibleType::NUTRITIVE), money[1]);
  pool->ReturnCollectible(pool->CollectibleCount());  // past the end: nothing happens
  EXPECT_EQ(pool->CollectibleCount(), 7u);
}

TEST_F(PoolTest, NewCopiesHangUnderThePoolKeepingTheTemplatesWorldPose) {
  CollectibleBase* money = pool->GetAvailableCollectible(CollectibleType::NUTRITIVE);
  gd::Transform& t = money->gameObject()->transform();
  EXPECT_EQ(t.parent(), pool->transform());
  EXPECT_EQ(t.position(), gd::Vector3(0, 0.75f, 0));  // the template's pose, not shifted by the pool's position
  EXPECT_EQ(money->gameObject()->name(), "Money");
}

TEST_F(PoolTest, ObstaclesAreInitialisedOnceWhenMadeAndReturnedOnTheirOwn) {
  ObstacleBase* obstacle = pool->GetAvailableObstacle(ObstacleType::TYPE_B);
  ASSERT_NE(obstacle, nullptr);
  // The cast is valid because TestSpinner is the only kind registered for TYPE_B.
  EXPECT_EQ(static_cast<TestSpinner*>(obstacle)->initCalls, 1);
  EXPECT_EQ(obstacle->Speed, 50);
  // The gate is taken only to show that returning the obstacles leaves other kinds active.
  Gate* gate = pool->GetAvailableGate();

  pool->DeactivateObstacles();
  EXPECT_FALSE(obstacle->Active());
  EXPECT_TRUE(gate->Active());
  EXPECT_EQ(pool->GetAvailableObstacle(ObstacleType::TYPE_B), obstacle);
  // Still 1 after reuse: Init runs when the copy is made, so state that must be fresh for every
  // use cannot rely on it.
  EXPECT_EQ(static_cast<TestSpinner*>(obstacle)->initCalls, 1);
}

TEST_F(PoolTest, AKindWithoutATemplateIsReportedAndGivesNothing) {
  EXPECT_EQ(pool->GetAvailableObstacle(ObstacleType::TYPE_A), nullptr);
  EXPECT_TRUE(LoggedError("TYPE_A obstacle"));
  // The failed request must not leave a null entry in the list, which later searches would walk
  // over.
  EXPECT_EQ(pool->ObstacleCount(), 0u);
}

TEST_F(PoolTest, ShowroomStandsAreMadeUnderTheGivenParentAndStayThere) {
  gd::Transform* shelfA = &engine.scene().CreateObject("ShelfA")->transform();
  gd::Transform* shelfB = &engine.scene().CreateObject("ShelfB")->transform();
  ShowroomObject* stand = pool->GetAvailableShowroom(shelfA);
  ASSERT_NE(stand, nullptr);
  EXPECT_EQ(stand->transform()->parent(), shelfA);

  pool->DeactivateWholePool();
  EXPECT_TRUE(stand->IsActive());  // stands are not part of the level's pool
  stand->Deactivate();
  // The parent matters only when a stand is made. Reuse ignores shelfB, so a caller cannot count
  // on the stand hanging under the parent it passed.
  EXPECT_EQ(pool->GetAvailableShowroom(shelfB), stand);
  EXPECT_EQ(stand->transform()->parent(), shelfA);
}

// Counts the switches of the object it sits on.
struct SwitchCounter : gd::Component {
  int enables = 0, disables = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

// Counts from now on (joining an active object is its first switch-on).
template <class T>
SwitchCounter* CountSwitches(T* pooled) {
  auto* counter = pooled->gameObject()->template AddComponent<SwitchCounter>();
  counter->enables = 0;
  return counter;
}

// A level hands out exactly what it would from a pool switched off first, but what is still on stays on, and only
// what the level leaves unused is switched off, at its end.
TEST_F(PoolTest, ALevelReusesWhatTheLastOneHeldInPlaceAndSwitchesOffOnlyTheRest) {
  std::vector<CollectibleBase*> coins;
  for (int i = 0; i < 3; ++i) coins.push_back(pool->GetAvailableCollectible(CollectibleType::NUTRITIVE));
  CollectibleBase* block = pool->GetAvailableCollectible(CollectibleType::REDUCTIVE);
  Gate* gate = pool->GetAvailableGate();
  PlatformBase* road = pool->GetAvailablePlatform(PlatformType::CLASSIC);
  coins[1]->Deactivate();  // collected and returned during the level
  std::vector<SwitchCounter*> counters;
  for (CollectibleBase* c : coins) counters.push_back(CountSwitches(c));
  SwitchCounter* blockSwitches = CountSwitches(block);
  SwitchCounter* gateSwitches = CountSwitches(gate);
  const std::uint32_t coinHandOuts = coins[0]->handOuts();

  pool->BeginLevel();
  const auto indexOf = [&](CollectibleBase* c) {
    const auto& list = pool->collectibleBases();
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), c) - list.begin());
  };
  EXPECT_FALSE(pool->InUse(indexOf(coins[0]))) << "left over from the last level until handed out again";
  EXPECT_EQ(pool->GetAvailableCollectible(CollectibleType::NUTRITIVE), coins[0]);
  EXPECT_EQ(pool->GetAvailableCollectible(CollectibleType::NUTRITIVE), coins[1]);
  EXPECT_TRUE(pool->InUse(indexOf(coins[0])));
  EXPECT_EQ(pool->GetAvailableGate(), gate);
  Gate* fresh = pool->GetAvailableGate();
  EXPECT_NE(fresh, gate) << "nothing else to reuse: the shortfall is a new copy";
  EXPECT_EQ(pool->GateCount(), 2u);
  EXPECT_EQ(pool->GetAvailablePlatform(PlatformType::CLASSIC), road);
  EXPECT_EQ(coins[0]->handOuts(), coinHandOuts + 1) << "a new hand-out: a pending return of the last one is void";
  EXPECT_EQ(counters[0]->disables, 0);
  EXPECT_EQ(counters[0]->enables, 0) << "kept on";
  EXPECT_EQ(counters[1]->enables, 1) << "idle: switched on";
  EXPECT_EQ(gateSwitches->disables, 0);
  EXPECT_EQ(pool->CollectibleCount(), 4u);

  pool->EndLevel();
  EXPECT_TRUE(coins[0]->Active());
  EXPECT_TRUE(coins[1]->Active());
  EXPECT_FALSE(coins[2]->Active()) << "left unused: switched off";
  EXPECT_FALSE(coins[2]->gameObject()->activeSelf());
  EXPECT_EQ(counters[2]->disables, 1);
  EXPECT_FALSE(block->Active());
  EXPECT_EQ(blockSwitches->disables, 1);
  EXPECT_TRUE(gate->Active());
  EXPECT_TRUE(fresh->Active());
  EXPECT_EQ(counters[0]->disables + gateSwitches->disables, 0);
  EXPECT_TRUE(pool->InUse(indexOf(coins[0])));
  EXPECT_FALSE(pool->InUse(indexOf(coins[2])));
  EXPECT_FALSE(pool->InUse(pool->CollectibleCount()));
}

// Outside a level, or twice within one, an object still handed out is never handed out again.
TEST_F(PoolTest, WithinALevelEachObjectIsHandedOutOnce) {
  CollectibleBase* key = pool->GetAvailableCollectible(CollectibleType::KEY);
  EXPECT_NE(pool->GetAvailableCollectible(CollectibleType::KEY), key);
  pool->BeginLevel();
  EXPECT_EQ(pool->GetAvailableCollectible(CollectibleType::KEY), key);
  CollectibleBase* other = pool->GetAvailableCollectible(CollectibleType::KEY);
  EXPECT_NE(other, key);
  EXPECT_NE(pool->GetAvailableCollectible(CollectibleType::KEY), other);
  EXPECT_EQ(pool->CollectibleCount(), 3u);
  pool->EndLevel();
  EXPECT_EQ(pool->CollectibleCount(), 3u);
  for (CollectibleBase* c : pool->collectibleBases()) EXPECT_TRUE(c->Active());
}

// The result platform's race is reset by switching it off and on: a level does that as it begins.
TEST_F(PoolTest, TheResultPlatformIsSwitchedOffAsALevelBeginsAndOnWhenHandedOut) {
  PlatformBase* result = pool->GetAvailablePlatform(PlatformType::RESULT);
  ASSERT_NE(result, nullptr);
  SwitchCounter* switches = CountSwitches(result);
  pool->BeginLevel();
  EXPECT_FALSE(result->Active());
  EXPECT_EQ(switches->disables, 1);
  EXPECT_EQ(pool->GetAvailablePlatform(PlatformType::RESULT), result);
  EXPECT_EQ(switches->enables, 1);
  pool->EndLevel();
  EXPECT_TRUE(result->Active());
}

TEST_F(PoolTest, LevelRecordsPastTheLastAuthoredIndexRepeatOnesAlreadyPlayed) {
  // Records 0, 1 and 2 exist. Having played 0 and 1, index 5 draws from those two only.
  EXPECT_EQ(pool->GetAvailableLevelGenerationData(0)->index, 0);
  // These two requests matter for their side effect: they put records 0 and 1 in the cache that
  // index 5 then draws from.
  EXPECT_EQ(pool->GetAvailableLevelGenerationData(1)->index, 1);
  std::set<int> drawn;
  for (int i = 0; i < 40; ++i) drawn.insert(pool->GetAvailableLevelGenerationData(5)->index);
  EXPECT_EQ(drawn, (std::set<int>{0, 1}));
}

TEST_F(PoolTest, StartingPastTheLastAuthoredIndexDrawsFromAllRecordsWithoutCachingThem) {
  std::set<int> drawn;
  // Had the first random record been cached, later calls would have drawn from that one alone, as
  // in the previous test; seeing all three shows that it was not.
  for (int i = 0; i < 60; ++i) drawn.insert(pool->GetAvailableLevelGenerationData(3)->index);
  EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));
}

TEST_F(PoolTest, CachedRecordsAreTheCataloguesOwn) {
  EXPECT_EQ(pool->GetAvailableLevelGenerationData(2), assets->GetLevelGenerationData(2));
  RaceCarTemplate* car = pool->GetAvailableRaceCarTemplate(TierType::A, 1);
  EXPECT_EQ(car, assets->GetRaceCarTemplate(TierType::A, 1));
  // The second request, now served from the cache, must give the same pointer as the first.
  EXPECT_EQ(pool->GetAvailableRaceCarTemplate(TierType::A, 1), car);
  EXPECT_EQ(pool->GetAvailableRaceCarTemplate(TierType::S, 3), nullptr);
  EXPECT_TRUE(LoggedError("tier S with id 3"));
}

TEST_F(PoolTest, APaintIsSharedNotCopied) {
  gd::Material* first = pool->GetVariantMaterial(5);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, assets->GetCarColorVariant(5));
  EXPECT_EQ(pool->GetVariantMaterial(5), first);
  // A paint without a material gives null and logs the full name that was sought.
  EXPECT_EQ(pool->GetVariantMaterial(7), nullptr);
  EXPECT_TRUE(LoggedError("MAT_CarColorVariant_7"));
}

}  // namespace
}  // namespace game::test
