// A clean world for the level tests: fresh statics, an engine, an in-memory preferences store, the fixture assets
// as the resource store and the level's components registered.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/base/GameStatics.h"
#include "game/core/GameComponents.h"
#include "game/level/AssetManager.h"
#include "game/level/ObstacleBase.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Material.h"
#include "platform/resources/Resources.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/storage/PreferencesStore.h"

namespace game::test {

inline std::string FixturePath(const std::string& name) {
  return std::string(GD_SOURCE_DIR) + "/tests/game/level/fixtures/" + name;
}

// An obstacle kind for the pool tests; the game defines none yet.
struct TestSpinner : ObstacleBase {
  game::ObstacleType ObstacleType() const override { return game::ObstacleType::TYPE_B; }
  void Init() override { ++initCalls; }
  int initCalls = 0;
};

inline void RegisterLevelTestComponents() {
  static bool done = [] {
    gd::ComponentRegistry& registry = gd::ComponentRegistry::Instance();
    RegisterGameComponents(registry);
    registry.Register<TestSpinner>("TestSpinner");
    return true;
  }();
  (void)done;
}

class LevelTest : public ::testing::Test {
 protected:
  explicit LevelTest(const std::string& assets = "track") : resources(FixturePath(assets)) {}

  void SetUp() override {
    ResetStatics();
    gd::Log::SetPrintLevel(gd::LogLevel::Silent);
    gd::Log::Clear();
    gd::Random::InitState(7);
    gd::MaterialLibrary::Instance().Clear();
    RegisterLevelTestComponents();
    gd::PreferencesStore::SetCurrent(&store);
    gd::Resources::SetCurrent(&resources);
    AssetManager::RegisterObstacleKind("TestSpinner", ObstacleType::TYPE_B);
  }
  void TearDown() override {
    ResetStatics();
    gd::Resources::SetCurrent(nullptr);
    gd::PreferencesStore::SetCurrent(nullptr);
  }

  static bool LoggedError(const std::string& part) {
    for (const gd::LogLine& line : gd::Log::Lines())
      if (line.level == gd::LogLevel::Error && line.text.find(part) != std::string::npos) return true;
    return false;
  }

  gd::Engine engine;
  gd::PreferencesStore store;  // in memory
  gd::Resources resources;
};

}  // namespace game::test
