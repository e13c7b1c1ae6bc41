#include "app/RunSummary.h"

#include <nlohmann/json.hpp>

namespace app {
namespace {
// Times rounded to the millisecond, so the text does not depend on how a double prints its last digits.
double Millis(double seconds) { return static_cast<double>(static_cast<long long>(seconds * 1000 + 0.5)) / 1000; }
}  // namespace

std::string RunSummary::ToJson() const {
  nlohmann::ordered_json j;
  j["levelsPlayed"] = levelsPlayed;
  j["won"] = won;
  j["lost"] = lost;
  j["restarts"] = restarts;
  j["finalLevelIndex"] = finalLevelIndex;
  j["money"] = money;
  j["keys"] = keys;
  j["score"] = score;
  j["meanRaceSeconds"] = Millis(MeanRaceSeconds());
  j["simulatedSeconds"] = Millis(simulatedSeconds);
  if (wallSeconds >= 0) j["wallSeconds"] = Millis(wallSeconds);
  j["frames"] = frames;
  j["peakBytes"] = peakBytes;
  j["currentBytes"] = currentBytes;
  j["pools"] = {{"platforms", pools.platforms},
                {"obstacles", pools.obstacles},
                {"collectibles", pools.collectibles},
                {"gates", pools.gates},
                {"showroom", pools.showroom}};
  j["objectsCreatedAfterFirstLevel"] = objectsCreatedAfterFirstLevel;
  j["warnings"] = warnings;
  j["errors"] = errors;
  return j.dump();
}

}  // namespace app
