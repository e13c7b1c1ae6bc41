#include <cmath>
#include <functional>
#include <set>
#include <utility>

#include "PhysicsTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace gd::test {
namespace {

using TriggerPass = PhysicsTest;

TEST_F(TriggerPass, OneEnterAndOneExitPerOverlapOnBothObjects) {
  Box("Gate", {0, 0, 0}, true);
  GameObject* runner = Box("Runner", {0, 0, -5}, false);
  Step();
  EXPECT_TRUE(Take().empty());

  runner->transform().SetPosition({0, 0, -0.5f});
  Step();
  EXPECT_EQ(Take(), (Calls{"Gate+Runner", "Runner+Gate"}));
  // Still inside, moving within the gate: nothing more.
  for (int i = 0; i < 5; ++i) {
    runner->transform().Translate({0, 0, 0.1f});
    Step();
  }
  EXPECT_TRUE(Take().empty());

  runner->transform().SetPosition({0, 0, 5});
  Step();
  EXPECT_EQ(Take(), (Calls{"Gate-Runner", "Runner-Gate"}));
  Step();
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(engine.physics().OverlapCount(), 0u);
}

TEST_F(TriggerPass, OnlyPairsWithATriggerReport) {
  struct Case {
    bool first, second;
    bool reports;
  };
  for (Case c : {Case{true, true, true}, Case{true, false, true}, Case{false, true, true}, Case{false, false, false}}) {
    SCOPED_TRACE(::testing::Message() << "first trigger " << c.first << ", second trigger " << c.second);
    GameObject* a = Box("A", {0, 0, 0}, c.first);
    GameObject* b = Box("B", {0.5f, 0, 0}, c.second);
    Step();
    EXPECT_EQ(Take().size(), c.reports ? 2u : 0u);
    engine.scene().Destroy(a);
    engine.scene().Destroy(b);
    Take();
  }
}

TEST_F(TriggerPass, TouchingFacesCountAndSameObjectCollidersDoNot) {
  GameObject* a = Box("A", {0, 0, 0}, true);
  a->AddComponent<BoxCollider>()->SetTrigger(true);  // a second volume on the same object never pairs with the first
  Box("B", {0, 0, 1}, false);                        // faces at z 0.5 touch
  Step();
  EXPECT_EQ(Take(), (Calls{"A+B", "B+A", "A+B", "B+A"}));
  EXPECT_EQ(engine.physics().OverlapCount(), 2u);
}

// Every way an overlap can end, and which side still hears the exit.
TEST_F(TriggerPass, EndingAnOverlapGivesOneExit) {
  struct Case {
    const char* name;
    std::function<void(GameObject*)> end;
    std::function<void(GameObject*)> restore;
    Calls exits;
  };
  Case cases[] = {
      {"separate",
       [](GameObject* p) {
         p->transform().SetPosition({0, 0, 9});
       },
       [](GameObject* p) {
         p->transform().SetPosition({0, 0, 0});
       },
       {"Pickup-Player", "Player-Pickup"}},
      {"disable the collider",
       [](GameObject* p) { ColliderOf(p)->SetEnabled(false); },
       [](GameObject* p) { ColliderOf(p)->SetEnabled(true); },
       {"Pickup-Player", "Player-Pickup"}},
      // An inactive object hears nothing.
      {"deactivate the object",
       [](GameObject* p) { p->SetActive(false); },
       [](GameObject* p) { p->SetActive(true); },
       {"Pickup-Player"}},
      // Player and pickup both solid now.
      {"trigger flag off",
       [](GameObject* p) { ColliderOf(p)->SetTrigger(false); },
       [](GameObject* p) { ColliderOf(p)->SetTrigger(true); },
       {"Pickup-Player", "Player-Pickup"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Box("Pickup", {0, 0, 0}, false);
    GameObject* player = Box("Player", {0, 0, 0}, true);
    Step();
    EXPECT_EQ(Take().size(), 2u);
    c.end(player);
    Step();
    Step();
    EXPECT_EQ(Take(), c.exits);
    c.restore(player);
    Step();
    EXPECT_EQ(Take(), (Calls{"Pickup+Player", "Player+Pickup"})) << "a fresh overlap enters again";
    for (GameObject* go : engine.scene().Roots()) engine.scene().Destroy(go);
    Take();
  }
}

TEST_F(TriggerPass, DisableAndReenableBetweenStepsIsNoChange) {
  Box("A", {0, 0, 0}, true);
  GameObject* b = Box("B", {0, 0, 0}, false);
  Step();
  Take();
  ColliderOf(b)->SetEnabled(false);
  ColliderOf(b)->SetEnabled(true);
  Step();
  EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerPass, DestroyedObjectHearsNothingAndItsPartnerHearsTheExitWhileItCanStillBeNamed) {
  Box("Gate", {0, 0, 0}, true);
  GameObject* runner = Box("Runner", {0, 0, 0}, false);
  Step();
  Take();
  engine.scene().Destroy(runner);  // outside a frame: freed at once
  EXPECT_EQ(Take(), (Calls{"Gate-Runner"}));
  EXPECT_EQ(engine.physics().ColliderCount(), 1u);
  Step();
  EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerPass, DestroyDuringAFrameEndsTheOverlapAtTheFramesEnd) {
  Box("Gate", {0, 0, 0}, true);
  GameObject* runner = Box("Runner", {0, 0, 0}, false);
  struct Killer : Component {
    GameObject* victim = nullptr;
    void Update() override {
      if (victim) Engine::Current().scene().Destroy(victim);
      victim = nullptr;
    }
  };
  Step();
  Take();
  engine.scene().CreateObject("K")->AddComponent<Killer>();
  Step();  // the killer starts
  engine.scene().Find("K")->GetComponent<Killer>()->victim = runner;
  Step();
  EXPECT_EQ(Take(), (Calls{"Gate-Runner"}));
  Step();
  EXPECT_TRUE(Take().empty());
}

// A player that destroys every pick-up it touches, inside a frame (destruction deferred to the frame's end) and
// stepped directly (each coin freed in the middle of the callbacks).
TEST_F(TriggerPass, CallbacksThatDestroyTheirPartnerAreSafe) {
  struct Case {
    bool insideFrame;
    Calls expected;
  };
  for (const Case& c : {Case{true, {"Player+Coin1", "Player+Coin2", "Player-Coin2", "Player-Coin1"}},
                        Case{false, {"Player+Coin1", "Player-Coin1", "Player+Coin2", "Player-Coin2"}}}) {
    SCOPED_TRACE(c.insideFrame ? "inside a frame" : "stepped directly");
    GameObject* player = Box("Player", {0, 0, 0}, false);
    Box("Coin1", {0, 0, 0.2f}, true);
    Box("Coin2", {0, 0, -0.2f}, true);
    RecorderOf(player)->onEnter = [](Collider* other) { Engine::Current().scene().Destroy(other->gameObject()); };
    if (c.insideFrame)
      Step();
    else
      engine.physics().Step(0.02f);
    // The coins were gone before their own turn came, so they hear nothing.
    EXPECT_EQ(Take(), c.expected);
    EXPECT_EQ(engine.physics().ColliderCount(), 1u);
    Step();
    EXPECT_TRUE(Take().empty());
    for (GameObject* go : engine.scene().Roots()) engine.scene().Destroy(go);
    Take();
  }
}

// Stepped directly, an exit callback frees another partner whose own exit is still queued: that exit is heard at
// once, while the partner can still be named, and never again.
TEST_F(TriggerPass, QueuedExitOfAPartnerFreedMidPassIsHeardOnce) {
  GameObject* a = Box("A", {0, 0, 0}, true);
  GameObject* b = Box("B", {0, 0, 0.2f}, false);
  GameObject* c = Box("C", {0, 0, -0.2f}, false);
  engine.physics().Step(0.02f);
  Take();
  RecorderOf(a)->onExit = [c](Collider* other) {
    if (other->gameObject()->name() == "B") Engine::Current().scene().Destroy(c);
  };
  b->transform().SetPosition({0, 0, 20});
  c->transform().SetPosition({0, 0, -20});
  engine.physics().Step(0.02f);
  EXPECT_EQ(Take(), (Calls{"A-B", "A-C", "B-A"}));
  engine.physics().Step(0.02f);
  EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerPass, SteppingFromInsideACallbackIsRefused) {
  Log::Clear();
  GameObject* a = Box("A", {0, 0, 0}, true);
  Box("B", {0, 0, 0}, false);
  RecorderOf(a)->onEnter = [](Collider*) { Engine::Current().physics().Step(0.02f); };
  Step();
  EXPECT_EQ(Take(), (Calls{"A+B", "B+A"}));
  EXPECT_TRUE(Log::Contains("Physics::Step: called from inside a trigger callback"));
}

// A callback may deactivate itself, move its object and add a new volume; the pass finishes on its own list.
TEST_F(TriggerPass, CallbacksThatMoveDeactivateOrAddCollidersAreSafe) {
  Box("Player", {0, 0, 0}, false);
  GameObject* portal = Box("Portal", {0, 0, -0.6f}, true);  // the two triggers do not meet each other
  GameObject* mine = Box("Mine", {0, 0, 0.6f}, true);
  RecorderOf(portal)->onEnter = [&](Collider* other) {
    other->transform()->SetPosition({0, 0, 50});
    Box("Exit", {0, 0, 50}, true);
  };
  RecorderOf(mine)->onEnter = [&](Collider*) { mine->SetActive(false); };
  Step();
  // Found before the callbacks ran: the player was still at the origin for this step.
  EXPECT_EQ(Take(), (Calls{"Player+Portal", "Portal+Player", "Player+Mine", "Mine+Player"}));
  Step();
  EXPECT_EQ(Take(), (Calls{"Player-Portal", "Portal-Player", "Player-Mine", "Player+Exit", "Exit+Player"}));
}

TEST_F(TriggerPass, CollidersAddedOrEnabledBetweenStepsJoinTheNextStep) {
  Box("A", {0, 0, 0}, true);
  Step();
  GameObject* b = engine.scene().CreateObject("B");
  b->SetActive(false);
  b->AddComponent<BoxCollider>();
  b->AddComponent<Recorder>()->log = &log;
  Step();
  EXPECT_TRUE(Take().empty());
  b->SetActive(true);
  Step();
  EXPECT_EQ(Take(), (Calls{"A+B", "B+A"}));
}

TEST_F(TriggerPass, EveryActiveEnabledComponentHearsAndOtherCanBeQueried) {
  GameObject* gate = Box("Gate", {0, 0, 0}, true);
  auto* second = gate->AddComponent<Recorder>();
  second->log = &log;
  auto* off = gate->AddComponent<Recorder>();
  off->log = &log;
  off->SetEnabled(false);
  GameObject* player = Box("Player", {0, 0, 0}, false);
  player->SetTag("Player");
  auto* body = player->AddComponent<Rigidbody>();
  body->useGravity = false;
  Collider* seen = nullptr;
  second->onEnter = [&](Collider* other) { seen = other; };
  Step();
  EXPECT_EQ(Take(), (Calls{"Gate+Player", "Gate+Player", "Player+Gate"}));
  ASSERT_NE(seen, nullptr);
  EXPECT_TRUE(seen->CompareTag("Player"));
  EXPECT_EQ(seen->tag(), "Player");
  EXPECT_EQ(seen->attachedRigidbody(), body);
  EXPECT_EQ(seen->GetComponent<Rigidbody>(), body);
  EXPECT_EQ(ColliderOf(gate)->attachedRigidbody(), nullptr);
}

TEST_F(TriggerPass, RigidBodyOnAParentIsTheChildsAttachedBody) {
  GameObject* car = engine.scene().CreateObject("Car");
  auto* body = car->AddComponent<Rigidbody>();
  GameObject* bumper = engine.scene().CreateObject("Bumper", &car->transform());
  EXPECT_EQ(bumper->AddComponent<BoxCollider>()->attachedRigidbody(), body);
}

// World boxes from rotation, lossy scale and a parent, checked directly and through an overlap only they make.
TEST_F(TriggerPass, RotatedAndScaledBoxes) {
  struct Case {
    const char* name;
    Vector3 parentScale;
    Vector3 position;  // local, under the parent
    Vector3 euler;
    Vector3 center, size;
    Vector3 wantCenter, wantSize;
  };
  const float d = std::sqrt(2.0f);  // a unit square turned 45 degrees spans sqrt(2)
  Case cases[] = {
      {"plain", {1, 1, 1}, {1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
      {"quarter turn about y", {1, 1, 1}, {0, 0, 0}, {0, 90, 0}, {0, 0, 0}, {4, 1, 2}, {0, 0, 0}, {2, 1, 4}},
      {"eighth turn about y", {1, 1, 1}, {0, 0, 0}, {0, 45, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {d, 1, d}},
      {"offset center, scaled", {1, 1, 3}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 1, 1}, {0, 0, 3}, {1, 1, 3}},
      {"parent scale and position", {2, 1, 1}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 0, 0}, {2, 1, 1}},
      {"negative scale", {-2, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {2, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* parent = engine.scene().CreateObject("Parent");
    parent->transform().SetLocalScale(c.parentScale);
    GameObject* go = engine.scene().CreateObject("Box", &parent->transform());
    go->transform().SetLocalPosition(c.position);
    go->transform().SetLocalEulerAngles(c.euler);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetCenter(c.center);
    box->SetSize(c.size);
    Bounds b = box->bounds();
    for (auto [got, want] : {std::pair{b.center(), c.wantCenter}, std::pair{b.size(), c.wantSize}}) {
      EXPECT_NEAR(got.x, want.x, 1e-4f);
      EXPECT_NEAR(got.y, want.y, 1e-4f);
      EXPECT_NEAR(got.z, want.z, 1e-4f);
    }
    engine.scene().Destroy(parent);
  }

  // A long bar lying across the track reaches a probe 1.5 to the side only once it is turned.
  GameObject* bar = Box("Bar", {0, 0, 0}, true, {1, 1, 4});
  Box("Probe", {1.5f, 0, 0}, false, {0.5f, 0.5f, 0.5f});
  Step();
  EXPECT_TRUE(Take().empty());
  bar->transform().SetEulerAngles({0, 90, 0});
  Step();
  EXPECT_EQ(Take(), (Calls{"Bar+Probe", "Probe+Bar"}));
  bar->transform().SetEulerAngles({0, 0, 0});
  bar->transform().SetLocalScale({4, 1, 1});  // or scaled across
  Step();
  EXPECT_TRUE(Take().empty());
}

// A box's bounds are kept from one step to the next; every change that moves it in the world must still show.
TEST_F(TriggerPass, BoundsFollowEveryChangeUpTheHierarchy) {
  Scene& scene = engine.scene();
  GameObject* top = scene.CreateObject("Top");
  GameObject* mid = scene.CreateObject("Mid", &top->transform());
  GameObject* other = scene.CreateObject("Other");
  other->transform().SetPosition({0, 10, 0});
  GameObject* go = scene.CreateObject("Box", &mid->transform());
  auto* box = go->AddComponent<BoxCollider>();
  box->SetSize({1, 1, 2});
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"the top moves",
       [&] {
         top->transform().SetPosition({5, 0, 0});
       }},
      {"the middle turns",
       [&] {
         mid->transform().SetLocalEulerAngles({0, 90, 0});
       }},
      {"the top scales",
       [&] {
         top->transform().SetLocalScale({1, 1, 3});
       }},
      {"the box moves",
       [&] {
         go->transform().SetPosition({1, 2, 3});
       }},
      {"the box changes parent", [&] { go->transform().SetParent(&other->transform(), false); }},
      {"the centre",
       [&] {
         box->SetCenter({0, 1, 0});
       }},
      {"the size",
       [&] {
         box->SetSize({2, 2, 2});
       }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    const Bounds before = box->bounds();
    change();
    const Bounds after = box->bounds();
    EXPECT_FALSE(before.center() == after.center() && before.size() == after.size());
    const Vector3 want = go->transform().TransformPoint(box->center());
    EXPECT_NEAR(after.center().x, want.x, 1e-4f);
    EXPECT_NEAR(after.center().y, want.y, 1e-4f);
    EXPECT_NEAR(after.center().z, want.z, 1e-4f);
  }
}

TEST_F(TriggerPass, RestingCollidersKeepTheirPairsWithoutATest) {
  // A row of coins, each overlapping the next, and a long platform under them all.
  for (int i = 0; i < 50; ++i) Box("Coin" + std::to_string(i), {0, 0, 0.8f * i}, true);
  Box("Platform", {0, -0.9f, 20}, false, {2, 1, 45});
  Step();
  EXPECT_EQ(engine.physics().OverlapCount(), 49u + 50u);
  Take();
  Step();
  EXPECT_EQ(engine.physics().LastCandidateCount(), 0u);
  EXPECT_EQ(engine.physics().LastKeptCount(), 99u);
  EXPECT_TRUE(Take().empty());
  // One coin moves off the platform's end: its two neighbours and the platform are tested again, nothing else.
  GameObject* moved = engine.scene().Find("Coin10");
  moved->transform().SetPosition({0, 0, 60});
  Step();
  EXPECT_EQ(Take(), (Calls{"Coin9-Coin10", "Coin10-Coin9", "Coin10-Coin11", "Coin11-Coin10", "Coin10-Platform",
                           "Platform-Coin10"}));
  EXPECT_EQ(engine.physics().OverlapCount(), 99u - 3u);
  EXPECT_LT(engine.physics().LastCandidateCount(), 5u);
  // A flag switched on a resting one ends what needed it: two solids report nothing.
  engine.scene().Find("Coin0")->GetComponent<BoxCollider>()->SetTrigger(false);
  Step();
  EXPECT_EQ(Take(), (Calls{"Coin0-Platform", "Platform-Coin0"}));
}

// A step costs what changed: a thousand resting pick-ups are not looked at, whatever else happens.
TEST_F(TriggerPass, AStepLooksOnlyAtWhatChanged) {
  for (int i = 0; i < 1000; ++i) Box("Coin" + std::to_string(i), {0, 0, 1.5f * i}, true);
  GameObject* row = engine.scene().CreateObject("Row");
  for (int i = 0; i < 3; ++i)
    Box("Held" + std::to_string(i), {5, 0, 2.0f * i}, true)->transform().SetParent(&row->transform());
  GameObject* coin = engine.scene().Find("Coin500");
  BoxCollider* box = ColliderOf(coin);
  Step();
  EXPECT_EQ(engine.physics().LastChangedCount(), 1003u) << "all joined";
  struct Case {
    const char* name;
    std::function<void()> change;
    std::size_t looked;
  };
  const Case cases[] = {
      {"nothing", [] {}, 0},
      {"a coin moves",
       [&] {
         coin->transform().Translate({0, 0, 0.1f});
       },
       1},
      {"a coin's size",
       [&] {
         box->SetSize({2, 2, 2});
       },
       1},
      {"the same size again",
       [&] {
         box->SetSize({2, 2, 2});
       },
       0},
      {"a coin's centre",
       [&] {
         box->SetCenter({0, 1, 0});
       },
       1},
      {"a coin's trigger flag", [&] { box->SetTrigger(false); }, 1},
      {"the same flag again", [&] { box->SetTrigger(false); }, 0},
      {"a coin leaves", [&] { box->SetEnabled(false); }, 1},
      {"and comes back", [&] { box->SetEnabled(true); }, 1},
      {"the parent of three moves",
       [&] {
         row->transform().Translate({0, 0, 1});
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    Step();
    EXPECT_EQ(engine.physics().LastChangedCount(), c.looked);
  }
}

// Moves are found from the moved transforms down; whatever the hierarchy went through, a moved parent still moves
// the colliders under it.
TEST_F(TriggerPass, AParentMovesWhatItHoldsAfterTheHierarchyChanged) {
  Scene& scene = engine.scene();
  Box("Gate", {0, 0, 20}, true);
  struct Case {
    const char* name;
    std::function<void(GameObject* box, GameObject* oldParent, GameObject* newParent)> change;
  };
  const Case cases[] = {
      {"given a new parent",
       [](GameObject* box, GameObject*, GameObject* to) { box->transform().SetParent(&to->transform()); }},
      {"given a new parent whose old one is then destroyed",
       [&](GameObject* box, GameObject* from, GameObject* to) {
         box->transform().SetParent(&to->transform());
         scene.Destroy(from);
       }},
      {"its parent put under another",
       [](GameObject*, GameObject* from, GameObject* to) { from->transform().SetParent(&to->transform()); }},
      {"added under the parent after it was made",
       [](GameObject* box, GameObject*, GameObject* to) {
         box->SetActive(false);
         box->transform().SetParent(&to->transform());
         box->SetActive(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* from = scene.CreateObject("From");
    GameObject* to = scene.CreateObject("To");
    GameObject* box = Box("Box", {0, 0, 0}, false);
    box->transform().SetParent(&from->transform());
    Step();
    c.change(box, from, to);
    Step();
    EXPECT_TRUE(Take().empty());
    to->transform().SetPosition({0, 0, 20});
    Step();
    EXPECT_EQ(Take(), (Calls{"Gate+Box", "Box+Gate"}));
    scene.Destroy(to);
    if (scene.Find("From")) scene.Destroy(from);
    Step();
    Take();
  }
}

TEST_F(TriggerPass, FarApartAlongTheTrackAreNeverTested) {
  // A track of pick-ups every 10 units: no two z ranges meet, so the sweep tests nothing.
  for (int i = 0; i < 100; ++i) Box("Coin" + std::to_string(i), {0, 0, 10.0f * i}, true);
  Step();
  EXPECT_EQ(engine.physics().LastCandidateCount(), 0u);
  // The runner's range meets exactly one coin's.
  Box("Runner", {3, 0, 500}, false);
  Step();
  EXPECT_EQ(engine.physics().LastCandidateCount(), 1u);
  EXPECT_TRUE(Take().empty());  // met on z, but 3 apart across the track
}

TEST_F(TriggerPass, NonFiniteTransformIsLeftOutWithAnError) {
  Log::Clear();
  Box("Gate", {0, 0, 0}, true);
  GameObject* broken = Box("Broken", {0, 0, 0}, false);
  Step();
  Take();
  broken->transform().SetPosition({0, std::nanf(""), 0});
  Step();
  Step();
  EXPECT_EQ(Take(), (Calls{"Gate-Broken", "Broken-Gate"}));
  EXPECT_EQ(Log::Count(LogLevel::Error), 1u) << "reported once, not every step";
  EXPECT_TRUE(Log::Contains("'Broken'"));
  broken->transform().SetPosition({0, 0, 0});
  Step();
  EXPECT_EQ(Take(), (Calls{"Gate+Broken", "Broken+Gate"}));
}

// The overlaps reported through enter / exit must match a brute-force test of every pair, step after step, while
// boxes move (by themselves or with a parent), change parent (and parents theirs), jump far along the track and back,
// change size or centre, switch trigger flags, are disabled, destroyed and replaced, and many at once leave and come
// back as a level's pick-ups do. Long platforms and a box far beyond the others are in the scene too, which the grid
// keeps on a list apart.
class RandomScene : public TriggerPass {
 protected:
  using Pairs = std::set<std::pair<std::string, std::string>>;
  // One step, then the overlaps reported so far against brute force.
  void CheckStep(int step) {
    Step();
    auto key = [](const std::string& entry, char sign) {
      std::size_t at = entry.find(sign);
      return std::pair{entry.substr(0, at), entry.substr(at + 1)};
    };
    for (const std::string& entry : Take()) {
      if (entry.find('+') != std::string::npos)
        EXPECT_TRUE(reported.insert(key(entry, '+')).second) << entry;
      else
        EXPECT_EQ(reported.erase(key(entry, '-')), 1u) << entry;
    }
    // An inactive or destroyed object hears nothing, its exits included: what it was inside of is forgotten with it.
    std::erase_if(reported, [this](const auto& pair) {
      for (GameObject* go : objects)
        if (go->name() == pair.first) return !go->activeInHierarchy();
      return true;
    });
    Pairs expected;
    for (GameObject* a : objects)
      for (GameObject* b : objects) {
        BoxCollider* ca = ColliderOf(a);
        BoxCollider* cb = ColliderOf(b);
        if (a == b || !ca->isActiveAndEnabled() || !cb->isActiveAndEnabled() || !(ca->isTrigger() || cb->isTrigger()))
          continue;
        if (ca->bounds().Intersects(cb->bounds())) expected.insert({a->name(), b->name()});
      }
    ASSERT_EQ(reported, expected) << "step " << step;
    if (!expected.empty()) ++checkedSteps;
  }

  std::vector<GameObject*> objects;
  std::vector<GameObject*> parents;
  Pairs reported;  // (self, other) currently inside each other
  int checkedSteps = 0;
};

TEST_F(RandomScene, BroadPhaseMatchesBruteForce) {
  Random::InitState(20240611);
  for (int p = 0; p < 5; ++p) {
    parents.push_back(engine.scene().CreateObject("P" + std::to_string(p)));
    parents.back()->transform().SetPosition({0, 0, Random::Range(0.0f, 60.0f)});
  }
  int made = 0;
  auto make = [&] {
    GameObject* go = Box("O" + std::to_string(made),
                         {Random::Range(-4.0f, 4.0f), Random::Range(-1.0f, 1.0f), Random::Range(0.0f, 60.0f)},
                         Random::Range(0, 2) == 0,
                         {Random::Range(0.2f, 2.5f), Random::Range(0.2f, 2.0f), Random::Range(0.2f, 3.0f)});
    go->transform().SetEulerAngles({0, Random::Range(0.0f, 90.0f), 0});
    if (made % 4 == 0)
      go->transform().SetParent(&parents[static_cast<std::size_t>(made / 4) % parents.size()]->transform());
    ++made;
    objects.push_back(go);
  };
  for (int i = 0; i < 150; ++i) make();
  // Platforms, far longer along the track than the rest, and two rails longer than all of it.
  for (int i = 0; i < 10; ++i)
    objects.push_back(Box("L" + std::to_string(i), {Random::Range(-4.0f, 4.0f), 0, Random::Range(0.0f, 60.0f)},
                          i % 2 == 0, {1, 0.5f, i < 8 ? Random::Range(9.0f, 25.0f) : Random::Range(150.0f, 300.0f)}));
  // A gate far beyond the rest of the track, which some boxes visit.
  constexpr float kFar = 5e5f;
  objects.push_back(Box("Far", {0, 0, kFar}, true, {8, 2, 2}));
  for (int step = 0; step < 80; ++step) {
    for (GameObject* go : objects) {
      int roll = Random::Range(0, 60);
      BoxCollider* c = ColliderOf(go);
      if (roll == 0)
        c->SetTrigger(!c->isTrigger());
      else if (roll == 1)
        c->SetEnabled(!c->enabled());
      else if (roll == 2)
        c->SetSize({Random::Range(0.2f, 2.5f), c->size().y, Random::Range(0.2f, 3.0f)});
      else if (roll == 3)
        c->SetCenter({Random::Range(-0.5f, 0.5f), 0, Random::Range(-1.0f, 1.0f)});
      else if (roll == 4 && go->name() != "Far")  // far off along the track, behind the start or to the far gate
        go->transform().SetPosition(
            {Random::Range(-2.0f, 2.0f), 0, Random::Range(0, 2) == 0 ? Random::Range(-300.0f, -10.0f) : kFar});
      else if (roll == 5 && go->name() != "Far")  // and back
        go->transform().SetPosition({Random::Range(-4.0f, 4.0f), 0, Random::Range(0.0f, 60.0f)});
      else if (roll == 6)  // handed to another parent, or to none
        go->transform().SetParent(
            Random::Range(0, 3) == 0 ? nullptr : &parents[static_cast<std::size_t>(Random::Range(0, 5))]->transform());
      else if (roll < 30)  // the rest stand still, as most of a level does
        go->transform().Translate({Random::Range(-0.3f, 0.3f), 0, Random::Range(-1.0f, 1.5f)}, Space::World);
    }
    for (GameObject* parent : parents) parent->transform().Translate({0, 0, Random::Range(-1.0f, 1.5f)}, Space::World);
    if (step % 7 == 3) {
      // A parent goes under another with all it holds, or back to the top.
      GameObject* moved = parents[static_cast<std::size_t>(Random::Range(0, 5))];
      GameObject* under = parents[static_cast<std::size_t>(Random::Range(0, 5))];
      const bool loop = under == moved || under->transform().IsChildOf(&moved->transform());
      moved->transform().SetParent(loop ? nullptr : &under->transform());
    }
    if (step % 10 == 5) {
      // Most objects leave and come back in another order, some moved while away.
      for (GameObject* go : objects) go->SetActive(false);
      for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        if (Random::Range(0, 3) == 0) (*it)->transform().Translate({0, 0, Random::Range(-5.0f, 5.0f)}, Space::World);
        if (Random::Range(0, 10) != 0) (*it)->SetActive(true);
      }
    } else if (step % 10 == 6) {
      for (GameObject* go : objects) go->SetActive(true);
    } else if (step % 10 == 8) {
      // A few are destroyed, their partners hearing the exits at once, and new ones take their place.
      for (int k = 0; k < 4; ++k) {
        const auto at = objects.begin() + Random::Range(0, 150);
        engine.scene().Destroy(*at);
        objects.erase(at);
        make();
      }
    }
    CheckStep(step);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(checkedSteps, 60) << "the scene should keep overlaps going";
}

// A level returns thousands of colliders at once: each return costs the same, and the colliders left are exactly
// those still enabled.
TEST_F(TriggerPass, ManyCollidersLeaveAndReturnInOneFrame) {
  std::vector<GameObject*> coins;
  for (int i = 0; i < 300; ++i) coins.push_back(Box("Coin" + std::to_string(i), {0, 0, 2.0f * i}, true));
  Step();
  EXPECT_EQ(engine.physics().ColliderCount(), 300u);
  for (GameObject* coin : coins) coin->SetActive(false);
  EXPECT_EQ(engine.physics().ColliderCount(), 0u);
  for (std::size_t i = 0; i < coins.size(); i += 2) coins[i]->SetActive(true);
  EXPECT_EQ(engine.physics().ColliderCount(), 150u);
  Box("Runner", {0, 0, 100}, false, {1, 1, 1});  // meets coin 50 only
  Step();
  EXPECT_EQ(engine.physics().ColliderCount(), 151u);
  EXPECT_EQ(Take(), (Calls{"Coin50+Runner", "Runner+Coin50"}));
}

}  // namespace
}  // namespace gd::test
