// Counts a run's levels for the summary, as the end screen shows them, and says when the run's --levels or
// --until-level limit is reached. Used by the headless host and by the window when the bot plays there.
#pragma once

#include <memory>

#include "app/CommandLine.h"
#include "app/RunSummary.h"

namespace gd {
class Engine;
}

namespace game {
class CharacterBase;
}

namespace app {

// Watches the level channel and counts levels for the summary, as the end screen shows them.
class LevelCounter {
 public:
  LevelCounter(gd::Engine& engine, game::CharacterBase& character, RunSummary& summary);
  // Once the first frame has opened the level channel; null before.
  static std::unique_ptr<LevelCounter> Open(gd::Engine& engine, RunSummary& summary);

  // Between the race's end and the claim a won level has raised the level index but is not counted yet.
  bool onFinishScreen() const;
  // --levels played, or --until-level reached (after its claim).
  bool LimitReached(const AppOptions& options) const;

 private:
  void EndLevel(bool won);

  gd::Engine& _engine;
  game::CharacterBase& _character;
  RunSummary& _summary;
  double _raceStart = -1;
  int _attempts = 0;  // of the level being played, restarts included
};

}  // namespace app
