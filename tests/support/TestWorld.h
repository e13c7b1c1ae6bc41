// The real game, booted headless from the real content (GD_SOURCE_DIR "/assets") with a fresh data folder and a
// fixed seed, for tests that drive the whole game: step frames, feed touches, press buttons, find objects and
// components, read the log.
//
//   game::test::TestWorld world;           // booted and composed; no frame has run yet
//   world.Step();                          // the first frame: GameManager starts, the first level is generated
//   world.ClickButton("StartButton");
//   world.RunFor(1.0);
//   EXPECT_TRUE(world.Errors().empty());
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameBoot.h"
#include "game/core/CharacterBase.h"
#include "game/core/PlayerCharacter.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/math/Vector.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/services/FakeRemoteSettingsClient.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/services/Services.h"
#include "platform/time/FrameTimes.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"

namespace game::test {

struct TestWorldOptions {
  std::uint64_t seed = 1;
  // A stored player record (the JSON text kept under "player_data"), written to the data folder before the boot;
  // empty: a first start.
  std::string playerData;
  int startLevel = -1;
  bool compose = true;  // false: stop after the scene is loaded (call Compose() yourself)
  std::string assetsDir = std::string(GD_SOURCE_DIR) + "/assets";
  // How long each frame of Step and RunFor lasts: a fixed rate, a list or jitter (60 fps by default).
  gd::FrameTimes frames{};
};

class TestWorld {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit TestWorld(TestWorldOptions options = {}) : frames(options.frames) {
    gd::Log::SetPrintLevel(gd::LogLevel::Silent);
    gd::Log::Clear();
    std::string pattern = (std::filesystem::temp_directory_path() / "gd-testworld-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) dataDir = made;
    if (!options.playerData.empty()) {
      nlohmann::json prefs = {{"player_data", options.playerData}};
      std::ofstream(std::filesystem::path(dataDir) / "prefs.json") << prefs.dump();
    }
    // No outside service in tests: the remote settings are a fake whose fetch waits until a test finishes it.
    gd::Services::SetRemoteSettingsFactory([this] {
      auto fake = std::make_unique<gd::FakeRemoteSettingsClient>();
      fake->holdFetch = true;
      remoteSettings = fake.get();
      return fake;
    });
    app::BootOptions boot;
    boot.assetsDir = options.assetsDir;
    boot.dataDir = dataDir;
    boot.seed = options.seed;
    boot.startLevel = options.startLevel;
    _boot = std::make_unique<app::GameBoot>(boot);
    loaded = _boot->LoadScene();
    if (loaded && options.compose) Compose();
  }

  ~TestWorld() {
    _boot.reset();
    gd::Services::Reset();
    std::error_code ignored;
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ignored);
    gd::Log::SetPrintLevel(gd::LogLevel::Message);
  }

  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  void Compose() { _boot->Compose(); }

  // [SECTION] time
  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) engine().Tick(frames.Next());
  }
  // Frames until `seconds` of unscaled time have passed (the last one may end past it).
  void RunFor(double seconds) {
    const double end = engine().time().unscaledTime + seconds - 1e-9;
    while (engine().time().unscaledTime < end) Step();
  }

  // [SECTION] input (screen pixels, origin bottom-left); the touch is seen from the next frame
  void Press(gd::Vector2 at, int finger = 0) { engine().input().PointerDown(finger, at); }
  void Move(gd::Vector2 to, int finger = 0) { engine().input().PointerMove(finger, to); }
  void Release(gd::Vector2 at, int finger = 0) { engine().input().PointerUp(finger, at); }
  void Tap(gd::Vector2 at) {
    Press(at);
    Step();
    Release(at);
    Step();
  }
  // Clicks the interactable button or toggle found by name or path, as a completed tap would. False when there is
  // none.
  bool ClickButton(std::string_view nameOrPath) {
    gd::Selectable* selectable = gd::EventSystem::FindSelectable(engine().scene(), nameOrPath);
    if (!selectable || !selectable->interactable) return false;
    selectable->Click();
    return true;
  }

  // [SECTION] finding things
  gd::GameObject* Find(std::string_view nameOrPath) const { return engine().scene().Find(nameOrPath); }
  template <class T>
  T* Get() const {
    return engine().scene().FindObjectOfType<T>(true);
  }
  PlayerCharacter* Character() const { return Get<PlayerCharacter>(); }
  CharacterEventManager& Events() const { return *Character()->GetEventManager(); }
  void Raise(CharacterEventType type) const { Events().InvokeEvent(type); }

  // [SECTION] the log
  static std::vector<std::string> Lines(gd::LogLevel level) {
    std::vector<std::string> out;
    for (const gd::LogLine& line : gd::Log::Lines())
      if (line.level == level) out.emplace_back(line.text);
    return out;
  }
  static std::vector<std::string> Errors() { return Lines(gd::LogLevel::Error); }
  static bool Logged(std::string_view text) { return gd::Log::Contains(text); }
  // Index of the first line containing `text`, or -1.
  static int LineIndex(std::string_view text) {
    const std::vector<gd::LogLine>& lines = gd::Log::Lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].text.find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  }

  // The preferences file as the game last saved it (saves land in the background: this waits for them).
  nlohmann::json SavedPrefs() const {
    _boot->preferences().Flush();
    std::ifstream in(std::filesystem::path(dataDir) / "prefs.json");
    return nlohmann::json::parse(in, nullptr, false);
  }

  app::GameBoot& boot() const { return *_boot; }
  gd::Engine& engine() const { return _boot->engine(); }

  bool loaded = false;
  std::string dataDir;
  gd::FrameTimes frames;  // the source Step and RunFor draw from
  gd::FakeRemoteSettingsClient* remoteSettings = nullptr;  // the game's remote-settings client, once composed

 private:
  std::unique_ptr<app::GameBoot> _boot;
};

}  // namespace game::test
