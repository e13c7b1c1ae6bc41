// Where the player is in a level's life. The character keeps the one value (CharacterBase::Phase); its base
// reactions set it, running before every other listener of the level channel, so every reader sees the phase of
// the event being raised.
#pragma once

#include <cstdint>
#include <string_view>

namespace game {

enum class LevelPhase : std::uint8_t {
  LOADING,        // before the first level exists, and inside a finish or restart until the next one does
  START_SCREEN,   // a level is laid out; the start button starts it
  RUN,            // from ON_START: the runner on the track
  PLATFORM,       // from ON_LEVEL_END: walking freely on the result platform
  CAR_CHOSEN,     // a ring was paid for; the race starts soon
  RACE,           // from ON_RACE
  FINISH_SCREEN,  // from ON_FINISH_SCREEN until the claim's ON_FINISH or ON_RESTART
};

// Lower-case names ("start screen"), for logs, recordings and tests.
constexpr std::string_view LevelPhaseName(LevelPhase phase) {
  switch (phase) {
    case LevelPhase::LOADING: return "loading";
    case LevelPhase::START_SCREEN: return "start screen";
    case LevelPhase::RUN: return "run";
    case LevelPhase::PLATFORM: return "platform";
    case LevelPhase::CAR_CHOSEN: return "car chosen";
    case LevelPhase::RACE: return "race";
    case LevelPhase::FINISH_SCREEN: return "finish screen";
  }
  return "unknown";
}

}  // namespace game
