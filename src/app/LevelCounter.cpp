/*
 * Turns the level channel's events into totals in a RunSummary that the caller owns. ON_RACE and
 * ON_FINISH_SCREEN bracket the race clock, while ON_FINISH and ON_RESTART settle whether a level
 * was won, lost or merely begun again. LimitReached reads those totals and the player's level
 * index, so a host asks it after the frame's events have run.
 */
#include "app/LevelCounter.h"

#include <algorithm>

#include "game/base/CharacterEventManager.h"
#include "game/core/PlayerCharacter.h"
#include "game/state/PlayerData.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"

namespace app {

LevelCounter::LevelCounter(gd::Engine& engine, game::CharacterBase& character, RunSummary& summary)
    : _engine(engine), _character(character), _summary(summary) {
  using game::CharacterEventType;
  game::CharacterEventManager& events = *character.GetEventManager();
  events.SubscribeEvent(CharacterEventType::ON_RACE, [this] { _raceStart = _engine.time().time; });
  events.SubscribeEvent(CharacterEventType::ON_FINISH_SCREEN, [this] {
    // -1 marks that no race is under way, so a finish screen without one adds nothing; a race from
    // 12.0 to 20.5 adds 8.5 s.
    if (_raceStart >= 0) {
      _summary.raceSecondsTotal += _engine.time().time - _raceStart;
      ++_summary.races;
    }
    _raceStart = -1;
  });
  events.SubscribeEvent(CharacterEventType::ON_FINISH, [this] { EndLevel(true); });
  events.SubscribeEvent(CharacterEventType::ON_RESTART, [this] {
    if (_character.EndedPhase() == game::LevelPhase::FINISH_SCREEN) {
      EndLevel(false);
    } else {  // too many refused gates: the level begins again
      ++_summary.restarts;
      ++_attempts;
    }
  });
}

std::unique_ptr<LevelCounter> LevelCounter::Open(gd::Engine& engine, RunSummary& summary) {
  auto* character = engine.scene().FindObjectOfType<game::PlayerCharacter>(true);
  if (!character || !character->GetEventManager()) return nullptr;
  return std::make_unique<LevelCounter>(engine, *character, summary);
}

bool LevelCounter::onFinishScreen() const { return _character.Phase() == game::LevelPhase::FINISH_SCREEN; }

bool LevelCounter::LimitReached(const AppOptions& options) const {
  if (options.levels > 0 && _summary.levelsPlayed >= options.levels) return true;
  return options.untilLevel >= 0 && !onFinishScreen() && game::PlayerData::Instance().levelIndex >= options.untilLevel;
}

void LevelCounter::EndLevel(bool won) {
  ++_summary.levelsPlayed;
  ++(won ? _summary.won : _summary.lost);
  ++_attempts;
  // Attempts run on through losses and restarts until a win clears them: two restarts, a loss and
  // a win make 4.
  _summary.mostAttempts = std::max(_summary.mostAttempts, _attempts);
  if (won) _attempts = 0;
  // The log's capture is bounded; keep its counts and let a long run start each level with an empty capture.
  _summary.warnings += gd::Log::Count(gd::LogLevel::Warning);
  _summary.errors += gd::Log::Count(gd::LogLevel::Error);
  // Clearing after the counts are added keeps a message from being counted again at the next
  // level's end.
  gd::Log::Clear();
}

}  // namespace app
