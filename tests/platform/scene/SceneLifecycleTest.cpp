#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Memory.h"
#include "platform/engine/Engine.h"

namespace gd {
namespace {

// Shared by all probes so that calls from different components keep their relative order. SetUp
// empties it, as entries from an earlier test would break the exact comparisons.
std::vector<std::string> g_calls;

// Overrides every phase the tests look at, so a missing entry means the scene did not make the
// call. The id tells probes apart when several are in the scene.
struct Probe : Component {
  std::string id;
  explicit Probe(std::string i = "p") : id(std::move(i)) {}
  void Awake() override { g_calls.push_back(id + ".Awake"); }
  void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
  void Start() override { g_calls.push_back(id + ".Start"); }
  void FixedUpdate() override { g_calls.push_back(id + ".Fixed"); }
  void Update() override { g_calls.push_back(id + ".Update"); }
  void LateUpdate() override { g_calls.push_back(id + ".Late"); }
  void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

using Calls = std::vector<std::string>;

class SceneLifecycle : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  Engine engine;
  // Must come after engine, because the reference is bound to that engine's scene during
  // construction.
  Scene& scene = engine.scene();
};

TEST_F(SceneLifecycle, FirstFrameRunsStartThenFixedUpdateLate) {
  GameObject* go = scene.CreateObject("A");
  // On an active object Awake and OnEnable run before AddComponent returns. Start waits for the
  // first frame.
  go->AddComponent<Probe>("a");
  EXPECT_EQ(g_calls, (Calls{"a.Awake", "a.OnEnable"}));
  g_calls.clear();
  // A tick of this length gives one fixed step here, so a single Fixed entry is expected between
  // Start and Update.
  engine.Tick(0.02f);
  EXPECT_EQ(g_calls, (Calls{"a.Start", "a.Fixed", "a.Update", "a.Late"}));
}

TEST_F(SceneLifecycle, InactiveObjectGetsNothingUntilActivated) {
  GameObject* go = scene.CreateObject("A");
  // Switched off before the probe is added, which puts off even its Awake.
  go->SetActive(false);
  go->AddComponent<Probe>("a");
  engine.Tick(0.02f);
  EXPECT_TRUE(g_calls.empty());
  go->SetActive(true);
  EXPECT_EQ(g_calls, (Calls{"a.Awake", "a.OnEnable"}));
}

TEST_F(SceneLifecycle, DisabledComponentIsAwokenButNotEnabled) {
  GameObject* go = scene.CreateObject("A");
  go->SetActive(false);
  auto* p = go->AddComponent<Probe>("a");
  p->SetEnabled(false);
  // Awake depends only on the object being active. OnEnable and Start also need the component
  // itself to be enabled.
  go->SetActive(true);
  EXPECT_EQ(g_calls, (Calls{"a.Awake"}));
  engine.Tick(0.02f);
  EXPECT_EQ(g_calls, (Calls{"a.Awake"}));
  // OnEnable runs inside this call and Start in the next tick. The list is not cleared in this
  // test, so the comparison below covers everything from the beginning.
  p->SetEnabled(true);
  engine.Tick(0.02f);
  EXPECT_EQ(g_calls, (Calls{"a.Awake", "a.OnEnable", "a.Start", "a.Fixed", "a.Update", "a.Late"}));
}

TEST_F(SceneLifecycle, AwakeOnceEnableEachActivation) {
  GameObject* go = scene.CreateObject("A");
  go->AddComponent<Probe>("a");
  go->SetActive(false);
  go->SetActive(true);
  go->SetActive(false);
  // Two activations give two OnEnable calls but a single Awake.
  EXPECT_EQ(g_calls, (Calls{"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnEnable", "a.OnDisable"}));
}

TEST_F(SceneLifecycle, ParentActivityGovernsChildren) {
  GameObject* parent = scene.CreateObject("P");
  GameObject* child = scene.CreateObject("C", &parent->transform());
  child->AddComponent<Probe>("c");
  g_calls.clear();
  parent->SetActive(false);
  // activeSelf is the object's own flag, while activeInHierarchy also takes its parents into
  // account.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  // The child is already inactive through its parent, so clearing its own flag triggers no second
  // OnDisable.
  child->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(g_calls, (Calls{"c.OnDisable"}));  // child stays off: its own flag is false
  child->SetActive(true);
  EXPECT_EQ(g_calls, (Calls{"c.OnDisable", "c.OnEnable"}));
}

TEST_F(SceneLifecycle, ReparentingUnderInactiveParentDeactivates) {
  GameObject* off = scene.CreateObject("Off");
  off->SetActive(false);
  GameObject* go = scene.CreateObject("A");
  go->AddComponent<Probe>("a");
  g_calls.clear();
  // Moving under an inactive parent counts as deactivation, and OnDisable runs inside SetParent.
  go->transform().SetParent(&off->transform());
  EXPECT_FALSE(go->activeInHierarchy());
  EXPECT_EQ(g_calls, (Calls{"a.OnDisable"}));
}

// Activated during a frame: its first Update comes in the next frame.
struct Spawner : Component {
  GameObject* toWake = nullptr;
  void Update() override {
    if (toWake) toWake->SetActive(true);
    // Cleared so that the object is woken once and not again on every later frame.
    toWake = nullptr;
  }
};

TEST_F(SceneLifecycle, ObjectActivatedDuringUpdateStartsNextFrame) {
  GameObject* later = scene.CreateObject("Later");
  later->AddComponent<Probe>("l");
  // The probe has been awake and enabled but has not seen a frame, so its Start is still owed when
  // it is woken later.
  later->SetActive(false);
  GameObject* s = scene.CreateObject("S");
  auto* spawner = s->AddComponent<Spawner>();
  engine.Tick(0.02f);
  spawner->toWake = later;
  g_calls.clear();
  // Spawner runs its Update in this frame and wakes `later`.
  engine.Tick(0.02f);
  // OnEnable runs inside SetActive, in the middle of the Update phase. The object joins nothing
  // else in this frame, not even the LateUpdate phase that is still to come.
  EXPECT_EQ(g_calls, (Calls{"l.OnEnable"}));
  g_calls.clear();
  engine.Tick(0.02f);
  EXPECT_EQ(g_calls, (Calls{"l.Start", "l.Fixed", "l.Update", "l.Late"}));
}

// A pooled object reset in place counts as switched on in that frame: its frame calls wait for the next one, as
// after a switch off and on, but no lifecycle call runs.
struct Renewer : Component {
  Component* target = nullptr;
  void FixedUpdate() override {
    if (target) target->CountAsEnabledNow();
    target = nullptr;
  }
};

TEST_F(SceneLifecycle, CountedAsEnabledNowItsFrameCallsResumeInTheNextFrame) {
  auto* renewer = scene.CreateObject("R")->AddComponent<Renewer>();
  auto* probe = scene.CreateObject("P")->AddComponent<Probe>("p");  // after the renewer: its turn comes later
  engine.Tick(0.02f);
  renewer->target = probe;
  g_calls.clear();
  engine.Tick(0.02f);
  EXPECT_TRUE(g_calls.empty());
  engine.Tick(0.02f);
  EXPECT_EQ(g_calls, (Calls{"p.Fixed", "p.Update", "p.Late"}));

  probe->gameObject()->SetActive(false);
  g_calls.clear();
  probe->CountAsEnabledNow();  // switched off: nothing to count
  probe->gameObject()->SetActive(true);
  engine.Tick(0.02f);
  EXPECT_EQ(g_calls, (Calls{"p.OnEnable", "p.Fixed", "p.Update", "p.Late"}));
}

TEST_F(SceneLifecycle, DestroyRunsDisableThenDestroyAndFreesAtFrameEnd) {
  GameObject* parent = scene.CreateObject("P");
  parent->AddComponent<Probe>("p");
  GameObject* child = scene.CreateObject("C", &parent->transform());
  child->AddComponent<Probe>("c");
  g_calls.clear();
  // Callbacks run inside this call: OnDisable goes from parent to child, then OnDestroy from child
  // to parent. The count and the name lookup reflect the removal without another tick.
  scene.Destroy(parent);
  EXPECT_EQ(g_calls, (Calls{"p.OnDisable", "c.OnDisable", "c.OnDestroy", "p.OnDestroy"}));
  EXPECT_EQ(scene.ObjectCount(), 0u);
  EXPECT_EQ(scene.Find("P"), nullptr);
}

TEST_F(SceneLifecycle, GuardedCallbacksStopWithTheirComponent) {
  auto* kept = scene.CreateObject("Kept")->AddComponent<Probe>("k");
  GameObject* doomed = scene.CreateObject("Doomed");
  auto* gone = doomed->AddComponent<Probe>("g");
  std::vector<int> seen;
  // Guarded ties a callback to the life of its component, so whoever holds the std::function may
  // call it after the component is gone.
  std::function<void(int)> fromGone = gone->Guarded([&](int v) { seen.push_back(v); });
  std::function<void(int)> fromKept = kept->Guarded([&](int v) { seen.push_back(10 * v); });
  std::function<void()> copy = gone->Guarded([&] { seen.push_back(-1); });
  fromGone(1);
  fromKept(1);
  scene.Destroy(doomed);
  // Neither this call nor copy() reaches its lambda. The 1 and 10 come from before the destruction
  // and 20 from the component that was kept.
  fromGone(2);
  copy();
  fromKept(2);
  EXPECT_EQ(seen, (std::vector<int>{1, 10, 20})) << "a destroyed component's callbacks do nothing; others go on";
}

TEST_F(SceneLifecycle, SuspendedTreeGetsLifecycleOnlyOnRelease) {
  GameObject* root = scene.CreateSuspended("Root");
  // Objects created under a suspended root are held back with it, so the whole tree can be built
  // before any callback runs.
  GameObject* child = scene.CreateObject("Child", &root->transform());
  child->AddComponent<Probe>("c");
  root->AddComponent<Probe>("r");
  EXPECT_TRUE(g_calls.empty());
  scene.Release(root);
  // Release works from the root down, although the child's probe was added first, and finishes
  // Awake and OnEnable of one object before the next.
  EXPECT_EQ(g_calls, (Calls{"r.Awake", "r.OnEnable", "c.Awake", "c.OnEnable"}));
}

TEST_F(SceneLifecycle, FindByNamePathAndKind) {
  GameObject* canvas = scene.CreateObject("Canvas");
  GameObject* menu = scene.CreateObject("Menu", &canvas->transform());
  GameObject* button = scene.CreateObject("Start", &menu->transform());
  auto* probe = button->AddComponent<Probe>("b");
  EXPECT_EQ(scene.Find("Start"), button);
  EXPECT_EQ(scene.Find("Canvas/Menu/Start"), button);
  EXPECT_EQ(scene.Find("Menu/Start"), nullptr);  // paths start at a root
  // A search from a transform is relative to it, so the path leaves out "Canvas" itself.
  EXPECT_EQ(canvas->transform().Find("Menu/Start"), &button->transform());
  EXPECT_EQ(scene.FindObjectOfType<Probe>(), probe);
  EXPECT_EQ(canvas->GetComponentInChildren<Probe>(), probe);
  // The button's own flag is still on, but an inactive parent is enough to hide it from the normal
  // searches.
  menu->SetActive(false);
  EXPECT_EQ(scene.Find("Start"), nullptr);
  EXPECT_EQ(scene.FindObjectOfType<Probe>(), nullptr);
  EXPECT_EQ(scene.FindObjectOfType<Probe>(true), probe);
  EXPECT_EQ(scene.FindIncludingInactive("Start"), button);
}

// Only LateUpdate: the scene stops offering it the other phases, and the phases keep creation order among the
// components that do use them, through destruction and late arrivals.
struct LateOnly : Component {
  std::string id;
  explicit LateOnly(std::string i) : id(std::move(i)) {}
  void LateUpdate() override { g_calls.push_back(id + ".Late"); }
};

TEST_F(SceneLifecycle, UnusedPhasesAreSkippedAndOrderIsKept) {
  scene.CreateObject("L1")->AddComponent<LateOnly>("l1");
  GameObject* gone = scene.CreateObject("P1");
  gone->AddComponent<Probe>("p1");
  scene.CreateObject("P2")->AddComponent<Probe>("p2");
  // These frames get the Start calls out of the way and let the scene settle which phases each
  // component uses.
  for (int i = 0; i < 3; ++i) engine.Tick(0.02f);
  g_calls.clear();
  engine.Tick(0.02f);
  // The scene finishes one phase for all components before the next. l1 was created first, so it
  // leads the Late phase even though it is absent from the others.
  EXPECT_EQ(g_calls, (Calls{"p1.Fixed", "p2.Fixed", "p1.Update", "p2.Update", "l1.Late", "p1.Late", "p2.Late"}));
  scene.Destroy(gone);
  scene.CreateObject("L2")->AddComponent<LateOnly>("l2");
  // This tick absorbs the late arrival's Start, so the measured frame shows only the regular
  // phases. The new l2 goes to the end.
  engine.Tick(0.02f);
  g_calls.clear();
  engine.Tick(0.02f);
  EXPECT_EQ(g_calls, (Calls{"p2.Fixed", "p2.Update", "l1.Late", "p2.Late", "l2.Late"}));
}

// Many objects switched on and off in any order, as pools do, and a few destroyed: each frame's updates are those
// of the components active since before the frame, in creation order, whatever order they came back in.
struct Numbered : Component {
  int n;
  std::vector<int>* seen;
  Numbered(int number, std::vector<int>* log) : n(number), seen(log) {}
  void Update() override { seen->push_back(n); }
};

TEST_F(SceneLifecycle, SwitchedObjectsUpdateInCreationOrder) {
  std::vector<int> seen;
  std::vector<GameObject*> objects;
  for (int i = 0; i < 300; ++i) {
    objects.push_back(scene.CreateObject("N" + std::to_string(i)));
    objects.back()->AddComponent<Numbered>(i, &seen);
  }
  std::mt19937 random(7);
  std::vector<bool> gone(objects.size(), false);
  for (int frame = 0; frame < 40; ++frame) {
    std::vector<int> order(objects.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), random);
    for (int i : order)
      if (!gone[i] && random() % 3 == 0) objects[i]->SetActive(!objects[i]->activeSelf());
    if (frame % 10 == 9) {
      const int doomed = static_cast<int>(random() % objects.size());
      if (!gone[doomed]) scene.Destroy(objects[doomed]);
      gone[doomed] = true;
    }
    std::vector<int> expected;
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (!gone[i] && objects[i]->activeSelf()) expected.push_back(static_cast<int>(i));
    seen.clear();
    engine.Tick(0.02f);
    ASSERT_EQ(seen, expected) << "frame " << frame;
  }
}

// A component that can leave Update and come back, and wake another.
struct Resting : Component {
  std::string id;
  Resting* wakes = nullptr;
  bool restAfterUpdate = false;
  explicit Resting(std::string i) : id(std::move(i)) {}
  void Update() override {
    g_calls.push_back(id + ".Update");
    if (wakes) wakes->Want(true);
    wakes = nullptr;
    if (restAfterUpdate) Want(false);
  }
  void LateUpdate() override { g_calls.push_back(id + ".Late"); }
  void Want(bool wants) { SetWantsUpdate(wants); }
};

// Waits out of both of its phases until woken, as an idle effect does.
struct Sleeper : Component {
  int* calls = nullptr;
  explicit Sleeper(int* counter) : calls(counter) { Want(false); }
  void FixedUpdate() override { ++*calls; }
  void Update() override { ++*calls; }
  void Want(bool wants) {
    SetWantsFixedUpdate(wants);
    SetWantsUpdate(wants);
  }
};

// The phase lists make their room as components are made: however many wake at once, and in whatever order they
// join the ones already running, a frame allocates nothing.
TEST_F(SceneLifecycle, AFrameInWhichMoreComponentsRunThanEverBeforeAllocatesNothing) {
  int calls = 0;
  std::vector<Sleeper*> sleepers;
  for (int i = 0; i < 400; ++i) sleepers.push_back(scene.CreateObject("S")->AddComponent<Sleeper>(&calls));
  scene.CreateObject("Awake")->AddComponent<Sleeper>(&calls)->Want(true);  // newest: the sleepers join before it
  engine.Tick(0.02f);
  for (int cycle = 0; cycle < 3; ++cycle) {
    const std::size_t woken = cycle == 0 ? 50 : sleepers.size();
    for (std::size_t i = 0; i < woken; ++i) sleepers[i]->Want(true);
    calls = 0;
    const std::uint64_t before = memory::AllocationCount();
    engine.Tick(0.02f);
    EXPECT_EQ(memory::AllocationCount() - before, 0u) << "cycle " << cycle;
    EXPECT_EQ(calls, 2 * static_cast<int>(woken + 1));
    for (Sleeper* s : sleepers) s->Want(false);
    engine.Tick(0.02f);
  }
}

TEST_F(SceneLifecycle, RestingComponentsSkipUpdateAndComeBackInTheirTurn) {
  auto* a = scene.CreateObject("A")->AddComponent<Resting>("a");
  auto* b = scene.CreateObject("B")->AddComponent<Resting>("b");
  auto* c = scene.CreateObject("C")->AddComponent<Resting>("c");
  engine.Tick(0.02f);
  a->Want(false);
  c->Want(false);
  g_calls.clear();
  engine.Tick(0.02f);
  EXPECT_EQ(g_calls, (Calls{"b.Update", "a.Late", "b.Late", "c.Late"})) << "resting leaves the other phases alone";

  // Woken by an earlier one in the same pass: still called in it, in its turn. Woken by a later one: next frame.
  b->wakes = c;
  g_calls.clear();
  engine.Tick(0.02f);
  EXPECT_EQ(g_calls, (Calls{"b.Update", "c.Update", "a.Late", "b.Late", "c.Late"}));
  c->wakes = a;
  g_calls.clear();
  engine.Tick(0.02f);
  EXPECT_EQ(g_calls, (Calls{"b.Update", "c.Update", "a.Late", "b.Late", "c.Late"}));
  g_calls.clear();
  engine.Tick(0.02f);
  EXPECT_EQ(g_calls, (Calls{"a.Update", "b.Update", "c.Update", "a.Late", "b.Late", "c.Late"}));

  // Resting in its own call, woken and put to rest again before its turn, woken while inactive.
  b->restAfterUpdate = true;
  a->wakes = nullptr;
  engine.Tick(0.02f);
  g_calls.clear();
  a->Want(false);
  a->Want(true);
  c->Want(false);
  engine.Tick(0.02f);
  EXPECT_EQ(g_calls, (Calls{"a.Update", "a.Late", "b.Late", "c.Late"}));
  b->gameObject()->SetActive(false);
  b->restAfterUpdate = false;
  b->Want(true);
  c->Want(true);
  b->gameObject()->SetActive(true);
  engine.Tick(0.02f);
  g_calls.clear();
  engine.Tick(0.02f);
  EXPECT_EQ(g_calls, (Calls{"a.Update", "b.Update", "c.Update", "a.Late", "b.Late", "c.Late"}));
}

// Components of a kind seen without its overrides are never offered those phases, made by type or by name alike.
TEST_F(SceneLifecycle, UnusedPhasesAreKnownFromTheKind) {
  static_assert(UnusedPhasesOf<Probe>() == 0);
  static_assert(UnusedPhasesOf<Resting>() == 1);
  static_assert(UnusedPhasesOf<Component>() == 7);
  auto* plain = scene.CreateObject("Plain")->AddComponent(std::make_unique<Resting>("r"));
  engine.Tick(0.02f);
  EXPECT_EQ(g_calls, (Calls{"r.Update", "r.Late"})) << "a kind not seen from its type learns by calling";
  EXPECT_NE(plain, nullptr);
}

// The list of a watched kind follows creation and destruction, in creation order, and moves the watched version.
bool IsProbe(const Component& c) { return dynamic_cast<const Probe*>(&c) != nullptr; }

TEST_F(SceneLifecycle, WatchedKindsAreListedAsTheyComeAndGo) {
  auto* before = scene.CreateObject("Before")->AddComponent<Probe>("b");
  GameObject* off = scene.CreateObject("Off");
  off->SetActive(false);
  scene.CreateObject("Other")->AddComponent<LateOnly>("o");
  const std::vector<Component*>& found = scene.Watched(IsProbe);
  EXPECT_EQ(found, (std::vector<Component*>{before}));
  std::uint64_t v = scene.watchedVersion();
  auto* inactive = off->AddComponent<Probe>("i");
  EXPECT_NE(scene.watchedVersion(), v);
  v = scene.watchedVersion();
  scene.CreateObject("Another")->AddComponent<LateOnly>("o2");
  EXPECT_EQ(scene.watchedVersion(), v) << "other kinds leave it alone";
  EXPECT_EQ(found, (std::vector<Component*>{before, inactive}));
  scene.Destroy(scene.Find("Before"));
  EXPECT_EQ(found, (std::vector<Component*>{inactive}));
  EXPECT_NE(scene.watchedVersion(), v);
}

// Switching an object off stops the routines of its subtree's components, wherever in the subtree they run, and
// those of objects left on go on.
struct Waiter : Component {
  Routine Wait(std::string id) {
    co_await WaitForSeconds{0.1f};
    g_calls.push_back(id + ".waited");
  }
};

TEST_F(SceneLifecycle, DeactivationStopsTheRoutinesOfTheSubtree) {
  GameObject* root = scene.CreateObject("Root");
  GameObject* middle = scene.CreateObject("Middle", &root->transform());
  GameObject* leaf = scene.CreateObject("Leaf", &middle->transform());
  GameObject* other = scene.CreateObject("Other");
  for (GameObject* o : {root, middle, leaf, other}) o->AddComponent<Waiter>();
  leaf->GetComponent<Waiter>()->StartRoutine(leaf->GetComponent<Waiter>()->Wait("leaf"));
  other->GetComponent<Waiter>()->StartRoutine(other->GetComponent<Waiter>()->Wait("other"));
  root->SetActive(false);
  root->SetActive(true);
  engine.RunFor(0.3);
  EXPECT_EQ(g_calls, (Calls{"other.waited"}));
}

TEST_F(SceneLifecycle, VersionMovesOnlyWhenObjectsOrComponentsChange) {
  GameObject* a = scene.CreateObject("A");
  // Code that keeps the result of a search can compare this number to learn whether it must search
  // again.
  std::uint64_t v = scene.version();
  engine.Tick(0.02f);
  a->SetActive(false);
  EXPECT_EQ(scene.version(), v);  // frames and activity leave what was found by name or type valid
  // Runs the change, reports whether the version moved and takes the new value as the base for the
  // next check.
  const auto changes = [&](auto change) {
    change();
    const bool moved = scene.version() != v;
    v = scene.version();
    return moved;
  };
  EXPECT_TRUE(changes([&] { a->AddComponent<Probe>("a"); }));
  EXPECT_TRUE(changes([&] { a->SetName("B"); }));
  EXPECT_TRUE(changes([&] { scene.CreateObject("C", &a->transform()); }));
  // Destroying the parent takes its child "C" along, which the search below confirms.
  EXPECT_TRUE(changes([&] { scene.Destroy(a); }));
  EXPECT_EQ(scene.FindAllIncludingInactive("C").size(), 0u);
}

TEST_F(SceneLifecycle, ChildrenKeepOrderAndSiblingIndex) {
  GameObject* p = scene.CreateObject("P");
  GameObject* a = scene.CreateObject("A", &p->transform());
  GameObject* b = scene.CreateObject("B", &p->transform());
  GameObject* c = scene.CreateObject("C", &p->transform());
  // Moves C to the front and shifts the others: A, B, C becomes C, A, B, so B ends at index 2.
  c->transform().SetSiblingIndex(0);
  ASSERT_EQ(p->transform().childCount(), 3);
  EXPECT_EQ(p->transform().GetChild(0), &c->transform());
  EXPECT_EQ(p->transform().GetChild(1), &a->transform());
  EXPECT_EQ(b->transform().GetSiblingIndex(), 2);
  // An index past the last child gives null.
  EXPECT_EQ(p->transform().GetChild(7), nullptr);
}

}  // namespace
}  // namespace gd
