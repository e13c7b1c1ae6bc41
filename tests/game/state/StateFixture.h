// A clean world for the state tests: fresh statics, an in-memory preferences store, UTC for date texts, and helpers
// to read the log.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "game/base/GameStatics.h"
#include "platform/core/Log.h"
#include "platform/storage/PreferencesStore.h"

namespace game::test {

class StateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    ResetStatics();
    gd::PreferencesStore::SetCurrent(&store);
    gd::Log::SetPrintLevel(gd::LogLevel::Silent);
    gd::Log::Clear();
  }
  void TearDown() override {
    ResetStatics();
    gd::PreferencesStore::SetCurrent(nullptr);
  }

  // Every captured line of `level`, in order.
  static std::vector<std::string> LinesAt(gd::LogLevel level) {
    std::vector<std::string> out;
    for (const gd::LogLine& line : gd::Log::Lines())
      if (line.level == level) out.emplace_back(line.text);
    return out;
  }
  static bool Logged(gd::LogLevel level, const std::string& text) {
    for (const gd::LogLine& line : gd::Log::Lines())
      if (line.level == level && line.text == text) return true;
    return false;
  }

  gd::PreferencesStore store;  // in memory
};

}  // namespace game::test
