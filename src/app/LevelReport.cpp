/*
 * Writes a JSON line to the analytics sink when a level is won, lost or begun again. Channel
 * events drive one State: ON_LEVEL_END counts the gates, ON_RACE clears the crossing times, and
 * ON_FINISH_SCREEN freezes the result and balances, which ON_FINISH or ON_RESTART then writes.
 * Between ON_RACE and ON_FINISH_SCREEN, AfterFrame samples both cars, so it has to run after each
 * frame for the margins to be right.
 */
#include "app/LevelReport.h"

#include <cmath>
#include <vector>
#include <nlohmann/json.hpp>
#include <string>

#include "game/base/CharacterEventManager.h"
#include "game/level/LevelEnumNames.h"
#include "game/level/LevelPoolManager.h"
#include "game/racing/CarBase.h"
#include "game/racing/ResultPlatformController.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/services/AnalyticsClients.h"

namespace app {

namespace {
// A car's pivot sits this far behind its nose: the nose reaches the finish trigger first.
constexpr float kNoseToPivot = 2.7f;
// Rounds to three decimals: 1.23456 becomes 1.235.
double Milli(double seconds) { return std::round(seconds * 1000) / 1000; }
}  // namespace

struct LevelReport::State {
  gd::Engine* engine = nullptr;
  gd::AnalyticsLineSink* sink = nullptr;
  LevelReportContext context;

  int level = 0;
  int restarts = 0;  // of the level being played, before its end
  bool racing = false, finishScreen = false, won = false;
  // Game time in seconds; -1 means it has not happened in this race.
  double playerCrossed = -1, opponentCrossed = -1, raceStopped = -1;
  int gates = 0;
  std::vector<std::string> bought;  // the kind of each gate sold
  int money = 0, keys = 0, levelMoney = 0;
  game::ResultPlatformController* platform = nullptr;  // found when the race starts

  game::ResultPlatformController* Platform() const {
    return engine->scene().FindObjectOfType<game::ResultPlatformController>(true);
  }

  void CountGates() {
    gates = 0;
    bought.clear();
    auto* pools = engine->scene().FindObjectOfType<game::LevelPoolManager>(true);
    if (!pools) return;
    for (game::Gate* gate : pools->gates()) {
      // Inactive gates in the pool count neither as met nor as sold.
      if (!gate->Active()) continue;
      ++gates;
      auto* box = gate->GetComponent<gd::BoxCollider>();
      if (box && !box->isTrigger()) bought.push_back(game::ToString(gate->CurrentCarPieceType()));  // sold
    }
  }

  void Write(const char* outcome) {
    if (!sink) return;
    nlohmann::ordered_json line;
    line["time"] = gd::AnalyticsTimestampNow();
    line["client"] = "bot";
    line["name"] = "level_result";
    line["level"] = level;
    line["outcome"] = outcome;
    // A level begun again has no result: its margin is null, its level totals are zero or empty,
    // and money and keys are read live instead of from the finish-screen copy.
    bool raced = std::string(outcome) != "restarted";
    // A positive margin means the player was ahead: the player at 30.0 and the opponent at 31.25
    // give 1.25.
    if (raced && playerCrossed >= 0 && opponentCrossed >= 0) {
      line["margin"] = Milli(opponentCrossed - playerCrossed);
      line["marginAtLeast"] = false;
    } else if (raced && (playerCrossed >= 0 || opponentCrossed >= 0)) {
      double first = playerCrossed >= 0 ? playerCrossed : opponentCrossed;
      // Only one car crossed, so the gap is a lower bound: a player over the line at 30.0 in a
      // race stopped at 32.5 gives 2.5, an opponent alone gives -2.5.
      double atLeast = (raceStopped >= 0 ? raceStopped : engine->time().time) - first;
      line["margin"] = Milli(playerCrossed >= 0 ? atLeast : -atLeast);
      line["marginAtLeast"] = true;
    } else {
      line["margin"] = nullptr;
      line["marginAtLeast"] = false;
    }
    line["restarts"] = restarts;
    line["money"] = raced ? money : game::PlayerData::Instance().money;
    line["keys"] = raced ? keys : game::PlayerData::Instance().keyCount;
    line["levelMoney"] = raced ? levelMoney : 0;
    line["gates"] = raced ? gates : 0;
    line["bought"] = raced ? bought : std::vector<std::string>{};
    line["skill"] = Milli(context.skill);
    line["profile"] = context.profile;
    line["fps"] = context.fps;
    line["seed"] = context.seed;
    line["startLevel"] = context.startLevel;
    sink->WriteLine(line.dump());
  }
};

LevelReport::LevelReport(gd::Engine& engine, game::CharacterEventManager& events, gd::AnalyticsLineSink& sink,
                         LevelReportContext context)
    : _state(std::make_shared<State>()) {
  using game::CharacterEventType;
  // The handlers hold this raw pointer, which does not keep the State alive, so the State must
  // last as long as the channel can still fire.
  State* s = _state.get();
  s->engine = &engine;
  s->sink = &sink;
  s->context = context;
  s->level = game::LevelData::Instance().CurrentLevelIndex;
  events.SubscribeEvent(CharacterEventType::ON_START, [s] {
    s->level = game::LevelData::Instance().CurrentLevelIndex;
    s->racing = s->finishScreen = false;
  });
  events.SubscribeEvent(CharacterEventType::ON_LEVEL_END, [s] { s->CountGates(); });
  events.SubscribeEvent(CharacterEventType::ON_RACE, [s] {
    s->racing = true;
    // Looked up once per race, so AfterFrame need not search the scene on each frame.
    s->platform = s->Platform();
    s->playerCrossed = s->opponentCrossed = s->raceStopped = -1;
  });
  events.SubscribeEvent(CharacterEventType::ON_FINISH_SCREEN, [s] {
    s->racing = false;
    s->finishScreen = true;
    s->raceStopped = s->engine->time().time;
    s->won = game::LevelData::Instance().IsLevelCompleted;
    // Copied here so that later changes to the player's record, before the line is written, stay
    // out of it.
    s->money = game::PlayerData::Instance().money;
    s->keys = game::PlayerData::Instance().keyCount;
    s->levelMoney = game::LevelData::Instance().LevelBalance();
  });
  events.SubscribeEvent(CharacterEventType::ON_FINISH, [s] {
    s->Write(s->won ? "won" : "lost");
    s->finishScreen = false;
    s->restarts = 0;
  });
  events.SubscribeEvent(CharacterEventType::ON_RESTART, [s] {
    if (s->finishScreen) {
      s->Write(s->won ? "won" : "lost");
      s->finishScreen = false;
      s->restarts = 0;
    } else {
      // Written before the count goes up: the first restart's line says 0 restarts, and a win
      // after it says 1.
      s->Write("restarted");
      ++s->restarts;
    }
  });
}

void LevelReport::AfterFrame() {
  State& s = *_state;
  if (!s.racing) return;
  game::ResultPlatformController* platform = s.platform;
  if (!platform || !platform->finishTrigger || !platform->playerCar || !platform->opponentCar) return;
  // With the trigger at z 100, a car counts as across once its pivot reaches 97.3.
  float line = platform->finishTrigger->transform()->position().z - kNoseToPivot;
  double now = s.engine->time().time;
  // Only the first frame at or past the line is kept, so a crossing time is as fine as the frame
  // length.
  if (s.playerCrossed < 0 && platform->playerCar->transform()->position().z >= line) s.playerCrossed = now;
  if (s.opponentCrossed < 0 && platform->opponentCar->transform()->position().z >= line) s.opponentCrossed = now;
}

}  // namespace app
