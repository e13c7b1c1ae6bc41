// The start screen's sound and vibration toggles in the booted game: they show the stored switches, a tap flips
// and saves one (to the preferences file, beside the untouched player record) and the mix follows at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game/services/PlayerSettings.h"
#include "platform/audio/AudioBackend.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/ui/Toggle.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using test::TestWorld;

nlohmann::json SavedPrefs(const TestWorld& world) { return world.SavedPrefs(); }

TEST(SettingToggles, TapsFlipSaveAndApplyTheSwitches) {
  test::TestWorldOptions options;
  options.playerData = R"({"tutorialCompleted":true,"isPerformanceMeasured":true})";
  TestWorld world(options);
  ASSERT_TRUE(world.loaded);
  world.Step();
  auto* sound = world.Find("Canvas/StartMenu/ButtonGroupRight/SoundToggle")->GetComponent<gd::Toggle>();
  auto* vibration = world.Find("Canvas/StartMenu/ButtonGroupRight/VibrationToggle")->GetComponent<gd::Toggle>();
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(vibration, nullptr);
  EXPECT_TRUE(sound->isOn());
  EXPECT_TRUE(vibration->isOn());
  EXPECT_FALSE(gd::Audio::muted());
  const std::string record = SavedPrefs(world).value("player_data", "");

  ASSERT_TRUE(world.ClickButton("Canvas/StartMenu/ButtonGroupRight/SoundToggle"));
  EXPECT_TRUE(gd::Audio::muted());
  ASSERT_TRUE(world.ClickButton("Canvas/StartMenu/ButtonGroupRight/VibrationToggle"));
  EXPECT_FALSE(PlayerSettings::Instance().vibration());
  ASSERT_TRUE(world.ClickButton("Canvas/StartMenu/ButtonGroupRight/AnalyticsToggle"));
  EXPECT_FALSE(PlayerSettings::Instance().analytics());
  const nlohmann::json saved = SavedPrefs(world);
  EXPECT_EQ(saved.value("player_settings", ""), R"({"sound":false,"vibration":false,"analytics":false})");
  EXPECT_EQ(saved.value("player_data", ""), record);

  ASSERT_TRUE(world.ClickButton("Canvas/StartMenu/ButtonGroupRight/SoundToggle"));
  EXPECT_FALSE(gd::Audio::muted());
  EXPECT_TRUE(TestWorld::Errors().empty()) << TestWorld::Errors().front();
}

}  // namespace
}  // namespace game
