/*
 * Flattens a run's counters into one compact JSON object. The ordered JSON type keeps keys in the
 * order they are assigned, so moving an assignment changes the output bytes.
 */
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
  j["mostAttempts"] = mostAttempts;
  j["finalLevelIndex"] = finalLevelIndex;
  j["money"] = money;
  j["keys"] = keys;
  j["score"] = score;
  // With no races the mean is 0, not a division by zero; a mean of 6.1237 becomes 6124.2, is cut
  // to 6124 and gives 6.124.
  j["meanRaceSeconds"] = Millis(MeanRaceSeconds());
  j["simulatedSeconds"] = Millis(simulatedSeconds);
  if (wallSeconds >= 0) j["wallSeconds"] = Millis(wallSeconds);
  j["frames"] = frames;
  j["peakBytes"] = peakBytes;
  j["currentBytes"] = currentBytes;
  // Each inner pair starts with a string, so the list becomes an object rather than an array.
  auto poolsJson = [](const PoolSizes& p) {
    return nlohmann::ordered_json{{"platforms", p.platforms},
                                  {"obstacles", p.obstacles},
                                  {"collectibles", p.collectibles},
                                  {"gates", p.gates},
                                  {"showroom", p.showroom}};
  };
  j["pools"] = poolsJson(pools);
  j["poolsAfterWarmUp"] = poolsJson(poolsAfterWarmUp);
  j["bytesAfterWarmUp"] = bytesAfterWarmUp;
  j["objectsCreatedAfterFirstLevel"] = objectsCreatedAfterFirstLevel;
  j["startupWarnings"] = startupWarnings;
  j["startupErrors"] = startupErrors;
  j["warnings"] = warnings;
  j["errors"] = errors;
  // Without an indent argument, dump adds no line breaks, not even a final one.
  return j.dump();
}

}  // namespace app
