// The start-only SDK clients, the messaging clients and the fake remote-settings client.
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "platform/core/Log.h"
#include "platform/services/FakeRemoteSettingsClient.h"
#include "platform/services/MessagingClient.h"
#include "platform/services/SdkClients.h"

namespace gd {
namespace {

// The log is shared by the whole process, so it is cleared before each test; the tests below count
// its lines and warnings exactly.
class Clients : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetPrintLevel(LogLevel::Silent);
    Log::Clear();
  }
  void TearDown() override { Log::SetPrintLevel(LogLevel::Message); }
};

TEST_F(Clients, SdksLogThatTheyStartedAndTheAdKeyNeverReachesTheLog) {
  SocialSdk social;
  int callbacks = 0;
  // No engine exists here and the count is checked right after the call, so the callback has to
  // run inside Init, with the initialized state already set.
  social.Init([&] {
    ++callbacks;
    EXPECT_TRUE(social.IsInitialized()) << "ready by the time the callback runs";
  });
  EXPECT_EQ(callbacks, 1);

  AdMediationClient ads;
  ads.SetSdkKey("secret-ad-key-42");
  ads.InitializeSdk();
  EXPECT_TRUE(ads.IsInitialized());
  // The client does hold the key, so its absence from the log further down is not for want of a
  // key.
  EXPECT_EQ(ads.sdkKey(), "secret-ad-key-42");

  GameAnalyticsClient analytics;
  analytics.Initialize();
  EXPECT_TRUE(analytics.IsInitialized());

  EXPECT_TRUE(Log::Contains("Social SDK: started"));
  EXPECT_TRUE(Log::Contains("Ad mediation: started"));
  EXPECT_TRUE(Log::Contains("Game analytics: started"));
  EXPECT_FALSE(Log::Contains("secret-ad-key-42"));
  EXPECT_EQ(Log::Count(LogLevel::Warning), 0u);
}

// A missing key is worth one warning but does not stop the start, so code that waits for the
// client to be initialized still goes on.
TEST_F(Clients, AdMediationWithoutAKeyWarnsAndStarts) {
  AdMediationClient ads;
  ads.InitializeSdk();
  EXPECT_TRUE(ads.IsInitialized());
  EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
}

TEST_F(Clients, DesktopMessagingSaysOnceThatThereIsNoService) {
  DesktopMessagingClient messaging;
  messaging.SubscribeTokenReceived([](const void*, const TokenReceivedEvent&) {});
  messaging.SubscribeMessageReceived([](const void*, const MessageReceivedEvent&) {});
  ASSERT_EQ(Log::Lines().size(), 1u);
  EXPECT_EQ(Log::Lines()[0].text,
            "Messaging: no push-messaging service on this platform; no token or message will arrive");
  // Both listeners are registered although nothing will ever reach them, and the two subscriptions
  // together log the notice once.
  EXPECT_EQ(messaging.listenerCount(), 2u);
}

TEST_F(Clients, FakeMessagingDeliversToListenersInOrder) {
  FakeMessagingClient messaging;
  std::vector<std::string> seen;
  messaging.SubscribeMessageReceived([&](const void* sender, const MessageReceivedEvent& e) {
    // The first argument of a listener is the address of the client that delivers.
    EXPECT_EQ(sender, &messaging);
    seen.push_back("a " + e.message.from);
  });
  messaging.SubscribeMessageReceived(
      [&](const void*, const MessageReceivedEvent& e) { seen.push_back("b " + e.message.from); });
  messaging.SubscribeTokenReceived(
      [&](const void*, const TokenReceivedEvent& e) { seen.push_back("token " + e.token); });
  messaging.DeliverMessage("shop");
  messaging.DeliverToken("t1");
  // Delivery happens inside the Deliver calls, in the order of subscription. Tokens and messages
  // have separate listeners, so the message does not reach the token listener.
  EXPECT_EQ(seen, (std::vector<std::string>{"a shop", "b shop", "token t1"}));
  EXPECT_TRUE(Log::Lines().empty()) << "a client with a service says nothing about it";
}

TEST_F(Clients, FakeRemoteSettingsRecordsCallsAndHoldsFetches) {
  Engine engine;
  FakeRemoteSettingsClient fake;
  // With this set, Fetch stays pending until FinishFetch is called, which lets a test look at the
  // state in between.
  fake.holdFetch = true;
  fake.nextFetch.values = {{"k", RemoteValue::FromLong(5, ValueSource::Remote)}};
  EXPECT_EQ(test::AwaitResult(engine, fake.CheckDependencies()).value, DependencyStatus::Available);
  (void)fake.SetDefaults({{"k", 1}});
  auto fetch = test::StartAwait(fake.Fetch(0));
  engine.Tick(0.01f);
  EXPECT_FALSE(fetch->done);
  EXPECT_EQ(fake.Info().lastFetchStatus, LastFetchStatus::Pending);
  EXPECT_TRUE(fake.FinishFetch());
  // The held fetch is already finished, so there is nothing left to finish and the call says so.
  EXPECT_FALSE(fake.FinishFetch());
  engine.Tick(0.01f);
  EXPECT_TRUE(fetch->done);
  // The fetch is complete, yet the default 1 still answers; the fetched 5 takes over only with
  // Activate.
  EXPECT_EQ(fake.GetValue("k").asLong, 1);
  (void)fake.Activate();
  EXPECT_EQ(fake.GetValue("k").asLong, 5);
  // Only the calls a real service would see are listed, with the cache expiration of the fetch;
  // Info, GetValue and FinishFetch leave no entry.
  EXPECT_EQ(fake.calls(), (std::vector<std::string>{"CheckDependencies", "SetDefaults", "Fetch 0", "Activate"}));
}

}  // namespace
}  // namespace gd
