/*
 * Pins down how the character and car event channels store subscribers and raise events. The tests
 * subscribe callbacks that append a name to the fixture's list, raise events, and compare the list
 * with the exact order expected. Subscribing from inside a callback, raising from inside a
 * callback, and bad input are each covered. The fixture builds a new channel and an empty list for
 * each test, so no subscription carries over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/CarEventManager.h"
#include "game/base/CharacterEventManager.h"
#include "game/base/GameCoreFixture.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;
using C = CharacterEventType;

class EventChannel : public testing::GameCoreTest {
 protected:
  std::function<void()> Record(std::string name) {
    // The name is captured by value because the callback outlives this call. It reaches the list
    // through the fixture, so it must not be called after the test ends.
    return [this, name] { calls.push_back(name); };
  }
  CharacterEventManager channel;
};

TEST_F(EventChannel, ValuesAndChannelOrderAreFixed) {
  // Values are stored as integers in content and logs; the channel order decides which event a lookup finds.
  EXPECT_EQ(static_cast<int>(C::ON_DEATH), 0);
  EXPECT_EQ(static_cast<int>(C::ON_START), 4);
  EXPECT_EQ(static_cast<int>(C::ON_LEVEL_GENERATED), 7);
  EXPECT_EQ(static_cast<int>(CarEventType::ON_MANUAL_RACE), 3);
  EXPECT_EQ(static_cast<int>(CarEventType::ON_FINISH_LINE), 4);

  std::vector<C> characterOrder;
  for (const CharacterEvent& e : channel.events()) characterOrder.push_back(e.GetEventType());
  // Not the numeric order: ON_START has the value 4 but stands second, right after ON_DEATH with
  // 0.
  EXPECT_EQ(characterOrder, (std::vector<C>{C::ON_DEATH, C::ON_START, C::ON_FINISH, C::ON_FINISH_SCREEN, C::ON_RESTART,
                                            C::ON_LEVEL_END, C::ON_LEVEL_GENERATED, C::ON_RACE}));
  CarEventManager car;
  std::vector<CarEventType> carOrder;
  for (const CarEvent& e : car.events()) carOrder.push_back(e.GetEventType());
  EXPECT_EQ(carOrder, (std::vector<CarEventType>{CarEventType::ON_START, CarEventType::ON_LAUNCH, CarEventType::ON_RACE,
                                                 CarEventType::ON_MANUAL_RACE, CarEventType::ON_FINISH_LINE}));
  for (const CarEvent& e : car.events()) EXPECT_EQ(e.SubscriberCount(), 0u);
}

TEST_F(EventChannel, RaiseReachesOnlyThatEventsSubscribersInOrder) {
  channel.SubscribeEvent(C::ON_START, Record("a"));
  channel.SubscribeEvent(C::ON_RACE, Record("race"));
  channel.SubscribeEvent(C::ON_START, Record("b"));
  channel.InvokeEvent(C::ON_DEATH);  // no subscribers: nothing happens
  EXPECT_TRUE(calls.empty());
  channel.InvokeEvent(C::ON_START);
  EXPECT_EQ(calls, (Strings{"a", "b"}));
}

// Subscribing does not filter out duplicates, and a raise uses nothing up: three entries raised
// twice give six calls.
TEST_F(EventChannel, CallbackSubscribedTwiceRunsInBothPositions) {
  std::function<void()> twice = Record("twice");
  channel.SubscribeEvent(C::ON_FINISH, twice);
  channel.SubscribeEvent(C::ON_FINISH, Record("other"));
  channel.SubscribeEvent(C::ON_FINISH, twice);
  channel.InvokeEvent(C::ON_FINISH);
  channel.InvokeEvent(C::ON_FINISH);
  EXPECT_EQ(calls, (Strings{"twice", "other", "twice", "twice", "other", "twice"}));
}

// Each raise runs the entries that were there when it began. The first callback adds one "late"
// per raise, so the three raises run none, one and two of them.
TEST_F(EventChannel, SubscriptionDuringARaiseRunsFromTheNextRaise) {
  channel.SubscribeEvent(C::ON_RESTART, [&] {
    calls.push_back("first");
    channel.SubscribeEvent(C::ON_RESTART, Record("late"));
  });
  channel.SubscribeEvent(C::ON_RESTART, Record("second"));
  channel.InvokeEvent(C::ON_RESTART);
  EXPECT_EQ(calls, (Strings{"first", "second"}));
  calls.clear();
  channel.InvokeEvent(C::ON_RESTART);  // adds a second "late", which waits for the raise after this one
  EXPECT_EQ(calls, (Strings{"first", "second", "late"}));
  calls.clear();
  channel.InvokeEvent(C::ON_RESTART);
  EXPECT_EQ(calls, (Strings{"first", "second", "late", "late"}));
}

TEST_F(EventChannel, NestedRaiseRunsToCompletionBeforeTheOuterGoesOn) {
  bool raisedAgain = false;
  channel.SubscribeEvent(C::ON_LEVEL_END, Record("end1"));
  channel.SubscribeEvent(C::ON_LEVEL_END, [&] {
    calls.push_back("end2");
    channel.InvokeEvent(C::ON_RACE);  // another event
    // Without this flag the callback would raise its own event without end.
    if (!raisedAgain) {
      raisedAgain = true;
      channel.InvokeEvent(C::ON_LEVEL_END);  // the same event
    }
  });
  channel.SubscribeEvent(C::ON_LEVEL_END, Record("end3"));
  channel.SubscribeEvent(C::ON_RACE, Record("race"));
  channel.InvokeEvent(C::ON_LEVEL_END);
  // The inner ON_LEVEL_END runs its whole list, "end3" included, before the outer raise reaches
  // its own "end3"; hence the two at the end. "race" comes twice because "end2" raises it on both
  // runs.
  EXPECT_EQ(calls, (Strings{"end1", "end2", "race", "end1", "end2", "race", "end3", "end3"}));
}

TEST_F(EventChannel, UnknownTypesAndNullCallbacksAreDroppedQuietly) {
  CarEventManager car;
  auto unknown = static_cast<CarEventType>(99);
  car.SubscribeEvent(unknown, [&] { calls.push_back("unknown"); });
  car.SubscribeEvent(CarEventType::ON_LAUNCH, nullptr);
  car.SubscribeEvent(CarEventType::ON_LAUNCH, [&] { calls.push_back("launch"); });
  car.InvokeEvent(unknown);
  car.InvokeEvent(CarEventType::ON_LAUNCH);
  EXPECT_EQ(calls, (Strings{"launch"}));
  // ON_LAUNCH was subscribed twice but counts 1, so the null callback was never stored. The
  // unknown type added nothing to the other events.
  for (const CarEvent& e : car.events())
    EXPECT_EQ(e.SubscriberCount(), e.GetEventType() == CarEventType::ON_LAUNCH ? 1u : 0u);
  // The fixture clears the log before each test, so an empty log here means that neither the
  // subscriptions nor the raises wrote a line.
  EXPECT_EQ(gd::Log::Lines().size(), 0u);
}

}  // namespace
}  // namespace game
