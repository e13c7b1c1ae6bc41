#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/base/GameCoreFixture.h"
#include "game/base/Hook.h"
#include "game/base/QuillExtensionMethods.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;

class Hooks : public testing::GameCoreTest {};

TEST_F(Hooks, InvokeRunsCallbacksInOrderWithTheValue) {
  Hook<int> hook;
  auto add = [&](std::string name) {
    return hook.Add([&, name](int v) { calls.push_back(name + std::to_string(v)); });
  };
  add("a");
  CallbackId b = add("b");
  add("a");
  hook.Invoke(7);
  EXPECT_EQ(calls, (Strings{"a7", "b7", "a7"}));
  hook.Remove(b);
  hook.Remove(b);             // already gone
  hook.Remove(CallbackId{});  // nothing was added
  calls.clear();
  hook.Invoke(1);
  EXPECT_EQ(calls, (Strings{"a1", "a1"}));
  EXPECT_EQ(hook.Count(), 2u);
}

TEST_F(Hooks, AddDuringInvokeRunsFromTheNextOne) {
  Hook<> hook;
  hook.Add([&] {
    calls.push_back("a");
    hook.Add([&] { calls.push_back("late"); });
  });
  hook.Invoke();
  EXPECT_EQ(calls, (Strings{"a"}));
  hook.Invoke();
  EXPECT_EQ(calls, (Strings{"a", "a", "late"}));
}

TEST_F(Hooks, RemoveDuringInvokeStopsLaterCallsAtOnce) {
  Hook<> hook;
  CallbackId self, later;
  hook.Add([&] { calls.push_back("first"); });
  self = hook.Add([&] {
    calls.push_back("self");
    hook.Remove(self);  // its own entry stays alive until it returns
    hook.Remove(later);
  });
  later = hook.Add([&] { calls.push_back("later"); });
  hook.Add([&] { calls.push_back("last"); });
  hook.Invoke();
  EXPECT_EQ(calls, (Strings{"first", "self", "last"}));
  calls.clear();
  hook.Invoke();
  EXPECT_EQ(calls, (Strings{"first", "last"}));
}

TEST_F(Hooks, ClearDuringInvokeEndsIt) {
  Hook<> hook;
  hook.Add([&] {
    calls.push_back("a");
    hook.Clear();
  });
  hook.Add([&] { calls.push_back("b"); });
  hook.Invoke();
  hook.Invoke();
  EXPECT_EQ(calls, (Strings{"a"}));
  EXPECT_TRUE(hook.Empty());
}

TEST_F(Hooks, RemoveAllTakesBackOneOwnersCallbacks) {
  Hook<bool> hook;
  int ownerA = 0, ownerB = 0;
  hook.Add(&ownerA, [&](bool) { calls.push_back("a1"); });
  hook.Add(&ownerB, [&](bool) { calls.push_back("b"); });
  hook.Add(&ownerA, [&](bool) { calls.push_back("a2"); });
  hook.RemoveAll(&ownerA);
  hook.RemoveAll(nullptr);  // callbacks added without an owner are not "owned by null"
  hook.Invoke(true);
  EXPECT_EQ(calls, (Strings{"b"}));
}

TEST_F(Hooks, NullCallbacksAreNotAdded) {
  Hook<float> hook;
  EXPECT_FALSE(hook.Add(nullptr));
  hook.Invoke(1.0f);
  EXPECT_TRUE(hook.Empty());
}

TEST_F(Hooks, SafeInvokeIsNullSafeInEveryForm) {
  namespace Q = QuillExtensionMethods;
  const CallbackList<>* absent = nullptr;
  Q::SafeInvoke(absent);
  std::function<void(float)> unsetSlot;
  Q::SafeInvoke(unsetSlot, 1.0f);
  Hook<> empty;
  Q::SafeInvoke(empty);

  Hook<float> hook;
  hook.Add([&](float v) { calls.push_back("hook" + std::to_string(static_cast<int>(v * 10))); });
  Q::SafeInvoke(hook, 1);  // the value converts to the hook's type
  Q::SafeInvoke(&hook, 0.5f);
  std::function<void(int)> slot = [&](int v) { calls.push_back("slot" + std::to_string(v)); };
  Q::SafeInvoke(slot, 3);
  EXPECT_EQ(calls, (Strings{"hook10", "hook5", "slot3"}));
}

struct Listener : gd::Component {};

// A component owner's entry ends with the component: never called again, and gone from the list at its next
// change, so listeners that come and go without unsubscribing do not pile up.
TEST_F(Hooks, AnEntryOwnedByADestroyedComponentIsNeverCalledAndLeavesTheList) {
  Hook<int> hook;
  auto* gone = engine.scene().CreateObject("Gone")->AddComponent<Listener>();
  auto* kept = engine.scene().CreateObject("Kept")->AddComponent<Listener>();
  hook.Add(gone, [&](int) { calls.push_back("gone"); });
  hook.Add(kept, [&](int) { calls.push_back("kept"); });
  hook.Add([&](int) { calls.push_back("unowned"); });
  engine.scene().Destroy(gone->gameObject());
  hook.Invoke(1);
  EXPECT_EQ(calls, (Strings{"kept", "unowned"}));
  EXPECT_EQ(hook.Count(), 3u) << "still listed until the list changes";
  for (int i = 0; i < 100; ++i) {
    auto* passing = engine.scene().CreateObject("Passing")->AddComponent<Listener>();
    hook.Add(passing, [](int) {});
    engine.scene().Destroy(passing->gameObject());
  }
  EXPECT_EQ(hook.Count(), 3u) << "the kept, the unowned and the last passer-by";
  hook.RemoveAll(kept);
  EXPECT_EQ(hook.Count(), 1u);
}

// A static slot holds one callback; set with a component owner it empties itself when the owner goes. Like the
// hooks it is emptied by ResetStatics.
TEST_F(Hooks, ASlotCallsItsLastCallbackWhileItsOwnerLives) {
  static Slot<int> slot;
  slot(1);  // empty: nothing
  auto* first = engine.scene().CreateObject("First")->AddComponent<Listener>();
  auto* second = engine.scene().CreateObject("Second")->AddComponent<Listener>();
  slot.Set(first, [&](int v) { calls.push_back("first" + std::to_string(v)); });
  slot.Set(second, [&](int v) { calls.push_back("second" + std::to_string(v)); });
  EXPECT_TRUE(slot);
  QuillExtensionMethods::SafeInvoke(slot, 2);
  engine.scene().Destroy(second->gameObject());
  EXPECT_FALSE(slot) << "its owner is gone";
  slot(3);
  slot = [&](int v) { calls.push_back("stand-in" + std::to_string(v)); };
  slot(4);
  ResetStatics();
  EXPECT_FALSE(slot);
  slot(5);
  EXPECT_EQ(calls, (Strings{"second2", "stand-in4"}));
}

// Statics as the game declares them.
struct Owner {
  static inline Hook<int> OnChanged;
  static inline std::unique_ptr<int> instance;
  static inline StaticReset reset{[] { instance.reset(); }};
};

TEST_F(Hooks, ResetStaticsEmptiesHooksAndRunsRegisteredResets) {
  Owner::OnChanged.Add([&](int) { calls.push_back("listener"); });
  Owner::instance = std::make_unique<int>(5);
  ResetStatics();
  Owner::OnChanged.Invoke(1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Owner::instance, nullptr);
}

struct HolderOfHook {
  Hook<> hook;
};

TEST_F(Hooks, ResetThatFreesAnotherRegisteredStaticIsSafe) {
  // The holder's hook registers after the reset that frees it; ResetStatics must not call the freed one.
  auto holder = std::make_unique<std::unique_ptr<HolderOfHook>>();
  StaticReset freeHolder{[&] { holder->reset(); }};
  *holder = std::make_unique<HolderOfHook>();
  (*holder)->hook.Add([&] { calls.push_back("held"); });
  ResetStatics();
  EXPECT_EQ(*holder, nullptr);
  {
    Hook<> shortLived;  // unregisters when it goes
  }
  ResetStatics();
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace game
