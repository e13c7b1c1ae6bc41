// What a designer's balance sweep needs of each level a headless run plays, beyond the game's own analytics: one
// line per level ended (won, lost, or begun again after the gates' refusals), written through the analytics sink
// so it reaches the same file and collector:
//
//   {"time":"...","client":"bot","name":"level_result","level":3,"outcome":"won","margin":1.25,"marginAtLeast":false,
//    "restarts":0,"money":310,"keys":2,"levelMoney":140,"gates":9,"bought":["ENGINE","TURBO","ENGINE"],
//    "skill":0.5,"profile":"median","fps":60,"seed":4,"startLevel":-1}
//
// "level" is the level index (0 first); "outcome" is "won", "lost" or "restarted"; "margin" is the seconds by
// which the player's car crossed the finish line before the opponent's (negative when it lost; when the other
// car had not crossed when the race stopped it is the time it had at least, and "marginAtLeast" is true);
// "restarts" counts the level's restarts before this end; "money" and "keys" are the player record's at the
// level's end, "levelMoney" what the run's pick-ups and gates left; "bought" is the kind of each gate sold (pool
// order); "skill", "profile", "fps", "seed" and "startLevel" (--level, or -1) are the run's flags, so a sweep's runs can be
// told apart in the store. Only runs with the bot write them (the game's analytics are unchanged).
#pragma once

#include <memory>
#include <string>

namespace gd {
class Engine;
class AnalyticsLineSink;
}  // namespace gd

namespace game {
class CharacterEventManager;
}

namespace app {

struct LevelReportContext {
  float skill = 1;
  std::string profile = "perfect";  // --bot-profile
  int fps = 60;
  unsigned long long seed = 1;
  int startLevel = -1;  // --level, or -1: the run started where the player record stood
};

class LevelReport {
 public:
  LevelReport(gd::Engine& engine, game::CharacterEventManager& events, gd::AnalyticsLineSink& sink,
              LevelReportContext context);
  // After each frame: watches the race's finish line for both cars.
  void AfterFrame();

 private:
  struct State;
  std::shared_ptr<State> _state;
};

}  // namespace app
