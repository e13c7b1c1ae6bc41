/*
 * Checks the helpers for sequences, conversions, transform trees and the punch animation, on
 * normal input and at the edges: empty, null, zero, negative and oversized. Both fixtures swap the
 * check handler for one that logs and returns, so a test can look at the neutral value and at the
 * log text after a broken precondition. Random helpers are tested by what must hold for any draw,
 * and by reseeding where the order itself matters. The punch tests step the engine frame by frame
 * and read the scale from the transform.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "game/base/GameCoreFixture.h"
#include "game/base/QuillExtensionMethods.h"
#include "platform/core/Check.h"
#include "platform/tween/TransformTweens.h"

namespace game {
namespace {

namespace Q = QuillExtensionMethods;

// The helpers' broken preconditions are checks: here they log and give the neutral value, as in a release build.
struct ChecksLogAndGoOn {
  // SetHandler hands back the handler it replaces. It is kept so that the destructor can restore
  // it and later tests see the usual behaviour.
  ChecksLogAndGoOn() : previous(gd::check::SetHandler(&gd::check::LogAndGoOn)) {}
  ~ChecksLogAndGoOn() { gd::check::SetHandler(previous); }
  gd::check::Handler previous;
};

// The member is built before the test body runs and destroyed after it, so the logging handler
// covers the whole test.
class Helpers : public testing::GameCoreTest {
  ChecksLogAndGoOn _checks;
};

TEST_F(Helpers, ShuffleKeepsTheElements) {
  std::vector<int> source{5, 1, 5, 3, 9, 0, 7};
  for (int run = 0; run < 20; ++run) {
    std::vector<int> shuffled = Q::Shuffle(source);
    std::vector<int> a = source, b = shuffled;
    // Sorted copies compare the elements with their counts: the source holds 5 twice, so a shuffle
    // that lost or doubled one would show.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    ASSERT_EQ(a, b);
  }
  EXPECT_TRUE(Q::Shuffle(std::vector<int>{}).empty());
  EXPECT_EQ(source, (std::vector<int>{5, 1, 5, 3, 9, 0, 7}));  // the source is left as it was
}

TEST_F(Helpers, ShuffleOrderIsUniformAndFollowsTheSeed) {
  std::map<std::vector<char>, int> seen;
  const std::vector<char> abc{'a', 'b', 'c'};
  for (int i = 0; i < 6000; ++i) seen[Q::Shuffle(abc)]++;
  ASSERT_EQ(seen.size(), 6u);
  // Three letters have 6 orders, so 6000 shuffles should give about 1000 of each. The standard
  // deviation is about 29, which puts 150 at some five of them. The fixture's fixed seed makes the
  // result repeatable.
  for (const auto& [order, count] : seen) EXPECT_NEAR(count, 1000, 150) << std::string(order.begin(), order.end());

  gd::Random::InitState(99);
  std::vector<char> first = Q::Shuffle(std::string("abcdefgh"));
  gd::Random::InitState(99);
  EXPECT_EQ(Q::Shuffle(std::string("abcdefgh")), first);
}

TEST_F(Helpers, PickRandomCounts) {
  const std::vector<int> source{1, 2, 3, 4};
  struct Case {
    int count;
    std::size_t expected;
  };
  // The count is held between 0 and the size of the source: 9 gives all 4 elements, -3 gives none.
  for (Case c : {Case{2, 2}, Case{4, 4}, Case{9, 4}, Case{0, 0}, Case{-3, 0}}) {
    std::vector<int> picked = Q::PickRandom(source, c.count);
    EXPECT_EQ(picked.size(), c.expected) << "count " << c.count;
    std::sort(picked.begin(), picked.end());
    // adjacent_find sees only neighbours, so the sort above is needed. The source's values are all
    // different, so an equal pair would mean one element picked twice.
    EXPECT_EQ(std::adjacent_find(picked.begin(), picked.end()), picked.end()) << "no element twice";
    for (int v : picked) EXPECT_NE(std::find(source.begin(), source.end(), v), source.end());
  }
}

TEST_F(Helpers, PickRandomOneReachesEveryElement) {
  const std::vector<std::string> source{"x", "y", "z"};
  std::map<std::string, int> seen;
  for (int i = 0; i < 300; ++i) seen[Q::PickRandom(source)]++;
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(gd::Log::Count(gd::LogLevel::Error), 0u);
}

TEST_F(Helpers, PickRandomFromEmptyLogsAndGivesADefault) {
  // An empty source gives the value-initialised element: 0 for an int, a null pointer below. Each
  // of the two calls logs one error.
  EXPECT_EQ(Q::PickRandom(std::vector<int>{}), 0);
  const std::vector<const char*> noRecords;
  EXPECT_EQ(Q::PickRandom(noRecords), nullptr);
  EXPECT_EQ(gd::Log::Count(gd::LogLevel::Error), 2u);
  EXPECT_TRUE(gd::Log::Contains("PickRandom: the sequence is empty"));
  EXPECT_TRUE(gd::Log::Contains("src/game/base/QuillExtensionMethods.h:")) << "the check names where it failed";
}

TEST_F(Helpers, ToIntAndToBool) {
  EXPECT_EQ(Q::ToInt(true), 1);
  EXPECT_EQ(Q::ToInt(false), 0);
  struct Case {
    int value;
    bool expected;
  };
  // True starts at 1. Negative numbers give false, unlike C++'s own conversion, where any non-zero
  // value is true.
  for (Case c :
       {Case{-1, false}, Case{0, false}, Case{1, true}, Case{2, true}, Case{INT_MIN, false}, Case{INT_MAX, true}})
    EXPECT_EQ(Q::ToBool(c.value), c.expected) << c.value;
  for (bool b : {false, true}) EXPECT_EQ(Q::ToBool(Q::ToInt(b)), b);
}

TEST_F(Helpers, GetSubChildsListsDescendantsDepthFirst) {
  gd::Scene& scene = engine.scene();
  gd::GameObject* root = scene.CreateObject("Root");
  gd::GameObject* a = scene.CreateObject("A", &root->transform());
  gd::GameObject* a1 = scene.CreateObject("A1", &a->transform());
  gd::GameObject* a1x = scene.CreateObject("A1x", &a1->transform());
  gd::GameObject* b = scene.CreateObject("B", &root->transform());
  gd::GameObject* c = scene.CreateObject("C", &root->transform());
  gd::GameObject* c1 = scene.CreateObject("C1", &c->transform());
  c->SetActive(false);  // inactive objects are descendants too
  scene.CreateObject("Elsewhere");

  std::vector<std::string> names;
  for (gd::Transform* t : Q::GetSubChilds(&root->transform())) names.push_back(t->gameObject()->name());
  // Each child is followed by its whole subtree before the next sibling: A1x comes before B. The
  // root itself is not listed, nor is the object outside the tree.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "A1", "A1x", "B", "C", "C1"}));
  EXPECT_TRUE(Q::GetSubChilds(&b->transform()).empty());

  std::vector<gd::Transform*> filled{&root->transform()};
  Q::LookUpChilds(&a->transform(), filled);  // appends, keeping what was there
  // The starting transform is not added: A is missing, and its descendants follow the entry
  // already there.
  EXPECT_EQ(filled, (std::vector<gd::Transform*>{&root->transform(), &a1->transform(), &a1x->transform()}));
  (void)c1;

  EXPECT_TRUE(Q::GetSubChilds(nullptr).empty());
  EXPECT_TRUE(gd::Log::Contains("GetSubChilds: the transform is null"));
}

TEST_F(Helpers, TakeLast) {
  const std::vector<int> source{1, 2, 3};
  struct Case {
    int n;
    std::vector<int> expected;
  };
  // An n above the size gives the whole source, and 0 or less gives nothing. The elements keep
  // their order: 2 gives {2, 3}.
  for (const Case& c : {Case{5, {1, 2, 3}}, Case{3, {1, 2, 3}}, Case{2, {2, 3}}, Case{0, {}}, Case{-1, {}}})
    EXPECT_EQ(Q::TakeLast(source, c.n), c.expected) << "n " << c.n;
}

TEST_F(Helpers, ChunkBy) {
  using Chunks = std::vector<std::vector<int>>;
  EXPECT_EQ(Q::ChunkBy(std::vector<int>{1, 2, 3, 4, 5}, 2), (Chunks{{1, 2}, {3, 4}, {5}}));
  EXPECT_EQ(Q::ChunkBy(std::vector<int>{1, 2}, 5), (Chunks{{1, 2}}));
  EXPECT_TRUE(Q::ChunkBy(std::vector<int>{}, 3).empty());
  // Shows that a short last chunk, an oversized chunk and an empty source are all valid. The error
  // checked below can then come only from the size 0.
  EXPECT_EQ(gd::Log::Count(gd::LogLevel::Error), 0u);
  EXPECT_TRUE(Q::ChunkBy(std::vector<int>{1, 2}, 0).empty());
  EXPECT_TRUE(gd::Log::Contains("chunk size 0 is below 1"));
}

// The clone counter tells a call to Clone from a plain copy, which would leave it at 0.
struct Part {
  int value;
  int clones = 0;
  Part Clone() const { return Part{value, clones + 1}; }
};

TEST_F(Helpers, CloneUsesEachElementsOwnClone) {
  std::vector<Part> parts{{1}, {2}};
  std::vector<Part> cloned = Q::Clone(parts);
  ASSERT_EQ(cloned.size(), 2u);
  EXPECT_EQ(cloned[0].value, 1);
  EXPECT_EQ(cloned[1].value, 2);
  EXPECT_EQ(cloned[0].clones, 1);
  // An int has no Clone of its own, so the helper must also take elements that can only be copied.
  EXPECT_EQ(Q::Clone(std::vector<int>{4, 5}), (std::vector<int>{4, 5}));
}

}  // namespace
}  // namespace game

namespace game {
namespace {

class PunchScaleTest : public testing::GameCoreTest {
  ChecksLogAndGoOn _checks;

 protected:
  // The engine belongs to the base class and so exists before this initialiser runs. The scene
  // owns the object; this is just a reference to it.
  gd::Transform& counter = engine.scene().CreateObject("MoneyText")->transform();
};

TEST_F(PunchScaleTest, PopsOnceAndSettlesOnTheScale) {
  counter.SetLocalScale({2, 1, 0.5f});
  Q::PunchScale(&counter);
  float largest = 0;
  // 30 frames are 0.5 s, the time the punch has to end in; the checks after the loop need it
  // finished.
  for (int i = 0; i < 30; ++i) {
    engine.Tick(1.0f / 60.0f);
    largest = std::max(largest, counter.localScale().x);
  }
  EXPECT_GT(largest, 2.5f);  // swings out by about half of itself
  EXPECT_LE(largest, 3.0f + 1e-4f);
  // Compared exactly: the punch must end on the starting scale itself, not close to it, or
  // repeated punches would add up an error.
  EXPECT_EQ(counter.localScale(), (gd::Vector3{2, 1, 0.5f}));
  EXPECT_FALSE(engine.tweens().IsTweening(&counter));
}

TEST_F(PunchScaleTest, RepeatedPunchesCompleteTheLastOneFirstSoTheScaleNeverDrifts) {
  counter.SetLocalScale({1, 1, 1});
  bool otherCompleted = false;
  // Lasts 1 s, longer than the 40 frames (0.67 s) of the loop, so it cannot reach 5 in that time
  // by playing alone.
  gd::Tweens::LocalMoveX(counter, 5, 1.0f).OnComplete([&] { otherCompleted = true; });
  for (int i = 0; i < 20; ++i) {
    Q::PunchScale(&counter);
    // Two frames into a punch the scale is off 1. Reading 1 right after the next call shows that
    // the running punch was completed before the new one took its starting scale.
    EXPECT_EQ(counter.localScale(), (gd::Vector3{1, 1, 1})) << "punch " << i;
    engine.Tick(1.0f / 60.0f);
    engine.Tick(1.0f / 60.0f);
  }
  EXPECT_EQ(counter.localPosition().x, 5.0f);  // the target's other tweens were completed too...
  EXPECT_FALSE(otherCompleted);                // ...without their callbacks
  engine.RunFor(0.5);
  EXPECT_EQ(counter.localScale(), (gd::Vector3{1, 1, 1}));
  Q::PunchScale(nullptr);
  EXPECT_TRUE(gd::Log::Contains("PunchScale: the transform is null"));
}

}  // namespace
}  // namespace game
