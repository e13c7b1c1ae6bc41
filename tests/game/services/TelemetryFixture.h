// A small world for the services tests: a fresh engine, clean statics, an in-memory preferences store, a default
// configuration and the analytics manager reporting to fakes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/base/GameStatics.h"
#include "game/services/AnalyticEventManager.h"
#include "game/state/GameConfig.h"
#include "platform/audio/AudioBackend.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/RenderQuality.h"
#include "platform/services/AnalyticsFakes.h"
#include "platform/storage/PreferencesStore.h"

namespace game::test {

// Sets up and takes down the process-wide state that the services tests share. The constructor
// resets the statics, then installs the store, the configuration and the engine, and last points
// the analytics manager at the two fakes. Tests raise events through the manager and read the
// results from the fakes or the log. The destructor undoes this while the members still exist.
class TelemetryTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  TelemetryTest() {
    ResetStatics();
    gd::Log::SetPrintLevel(gd::LogLevel::Silent);
    gd::Log::Clear();
    gd::Audio::Reset();
    gd::RenderQuality::Instance().Reset();
    // The global pointer refers to a member of this fixture, so the destructor has to clear it
    // before the store dies.
    gd::PreferencesStore::SetCurrent(&store);
    auto config = std::make_unique<GameConfig>();
    config->pipelineAssets = {0, 1, 2, 3, 4};
    GameConfig::Register(std::move(config));
    engine = std::make_unique<gd::Engine>();
    AnalyticEventManager::Instance().SetClients(&events, &progression);
  }
  ~TelemetryTest() override {
    // The engine goes first, while the statics and the store it was built over are still in place.
    engine.reset();
    ResetStatics();
    gd::PreferencesStore::SetCurrent(nullptr);
    gd::Audio::Reset();
    gd::RenderQuality::Instance().Reset();
    gd::Log::SetPrintLevel(gd::LogLevel::Message);
  }

  static AnalyticEventManager& Analytics() { return AnalyticEventManager::Instance(); }
  static void Raise(AnalyticEventType type) { AnalyticEventManager::Instance().InvokeEvent(type); }

  // Copies the texts in log order, so the result outlives a later clearing of the log.
  static std::vector<std::string> Lines(gd::LogLevel level) {
    std::vector<std::string> out;
    for (const gd::LogLine& line : gd::Log::Lines())
      if (line.level == level) out.emplace_back(line.text);
    return out;
  }

  gd::PreferencesStore store;  // in memory
  gd::FakeEventAnalytics events;
  gd::FakeProgressionAnalytics progression;
  std::unique_ptr<gd::Engine> engine;
};

}  // namespace game::test
