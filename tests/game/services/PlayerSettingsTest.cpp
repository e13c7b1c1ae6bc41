// The player's sound and vibration switches: kept under their own key, never in the player record, read back on the
// next start, and honoured by the mix and the vibrator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TelemetryFixture.h"
#include "game/base/GameStatics.h"
#include "game/services/PlayerSettings.h"
#include "game/services/VibrationManager.h"
#include "game/state/PlayerData.h"
#include "platform/audio/AudioBackend.h"

namespace game::test {
namespace {

// Stands in for the device's vibrator and counts the calls that get through. VibrationManager
// consults the player's switch before it reaches the device, so the count tells whether a request
// was let through or held back.
struct CountingVibrator : VibrationManager::Device {
  void Vibrate(long) override { ++vibrations; }
  void Cancel() override {}
  int vibrations = 0;
};

TEST_F(TelemetryTest, SwitchesAreSavedUnderTheirOwnKeyAndHonoured) {
  // Saving first puts the record into the store, so there is a text to compare after the switches
  // change.
  PlayerData::Instance().Save();
  const std::string record = store.GetString(PlayerData::PLAYER_PREFS_KEY);
  PlayerSettings& settings = PlayerSettings::Instance();
  EXPECT_TRUE(settings.sound());
  EXPECT_TRUE(settings.vibration());

  CountingVibrator vibrator;
  // The manager keeps a pointer to this local, so the test sets it back to nullptr before the end.
  VibrationManager::SetDevice(&vibrator);
  settings.SetSound(false);
  settings.SetVibration(false);
  EXPECT_TRUE(gd::Audio::muted());
  VibrationManager::Vibrate(20);
  EXPECT_EQ(vibrator.vibrations, 0);
  // The whole set is written, including the analytics switch that this test leaves at its default.
  EXPECT_EQ(store.GetString(PlayerSettings::PREFS_KEY), R"({"sound":false,"vibration":false,"analytics":true})");
  EXPECT_EQ(store.GetString(PlayerData::PLAYER_PREFS_KEY), record) << "the player record is not touched";

  settings.SetVibration(true);
  VibrationManager::Vibrate(20);
  EXPECT_EQ(vibrator.vibrations, 1);
  settings.SetSound(true);
  EXPECT_FALSE(gd::Audio::muted());
  VibrationManager::SetDevice(nullptr);
}

TEST_F(TelemetryTest, SwitchesAreReadBackAndABadEntryFallsBackToOn) {
  struct Case {
    const char* stored;
    bool sound, vibration, warned;
    // Has an initialiser so that cases which are not about analytics can leave it out.
    bool analytics = true;
  };
  // A missing key means on and is no fault. A value of the wrong type, text that does not parse
  // and JSON that is no object mean on as well, but with one warning: the text "off" for sound
  // still gives true.
  for (const Case& c : std::vector<Case>{{R"({"sound":false,"vibration":true})", false, true, false},
                                         {R"({"vibration":false})", true, false, false},
                                         {R"({"analytics":false})", true, true, false, false},
                                         {R"({"sound":"off"})", true, true, true},
                                         {R"({"analytics":0})", true, true, true},
                                         {"not json", true, true, true},
                                         {"[true]", true, true, true}}) {
    // The settings are read when the instance is created, so the old instance goes first and the
    // entry is stored before the next Instance() call.
    ResetStatics();
    gd::Log::Clear();
    store.SetString(PlayerSettings::PREFS_KEY, c.stored);
    const PlayerSettings& settings = PlayerSettings::Instance();
    EXPECT_EQ(settings.sound(), c.sound) << c.stored;
    EXPECT_EQ(settings.vibration(), c.vibration) << c.stored;
    EXPECT_EQ(settings.analytics(), c.analytics) << c.stored;
    EXPECT_EQ(gd::Log::Count(gd::LogLevel::Warning), c.warned ? 1u : 0u) << c.stored;
  }
}

// A browser that asks sites not to track starts with analytics off; a stored choice wins over the default.
TEST_F(TelemetryTest, TheAnalyticsDefaultIsTheHostsAndAStoredChoiceWins) {
  struct Case {
    bool hostDefault;
    const char* stored;
    bool analytics;
  };
  // The last case shows that an unreadable entry falls back to the host's default, here off, and
  // not simply to on.
  for (const Case& c : std::vector<Case>{{true, "", true},
                                         {false, "", false},
                                         {false, R"({"analytics":true})", true},
                                         {true, R"({"analytics":false})", false},
                                         {false, "not json", false}}) {
    ResetStatics();
    // The default has to be set between the reset and the first Instance() call, because the new
    // instance takes it up then.
    PlayerSettings::SetAnalyticsDefault(c.hostDefault);
    store.SetString(PlayerSettings::PREFS_KEY, c.stored);
    EXPECT_EQ(PlayerSettings::Instance().analytics(), c.analytics) << c.hostDefault << " " << c.stored;
  }
  // The default is static, so it is put back to on for the tests that follow.
  PlayerSettings::SetAnalyticsDefault(true);
}

}  // namespace
}  // namespace game::test
