/*
 * Keeps one process-wide record of the race and turns it into a summary for display. The record's
 * buffers can be reserved ahead and survive a reset, so recording can reuse their storage.
 * Summarise only reads the record it is given: measured finish times win, and a missing (negative)
 * one is worked out from the gear tables.
 */
#include "game/racing/RaceRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "game/base/GameStatics.h"

namespace game {

namespace {
RaceRecord g_record;
// Unlike Reset(), this assigns a fresh record without carrying the reserved buffers over.
StaticReset g_reset{[] { g_record = RaceRecord(); }};
}  // namespace

RaceRecord& RaceRecord::Current() { return g_record; }

void RaceRecord::Reserve(std::size_t gears, std::size_t presses) {
  requests.reserve(presses);
  for (GearTables* t : {&player, &opponent}) {
    t->speeds.reserve(gears);
    t->times.reserve(gears);
  }
  asDriven.Reserve(gears);
  onTime.Reserve(gears);
}

// Moves the containers out before the whole-object assignment, which would otherwise drop their
// capacity, then puts them back emptied. A new container field needs the same treatment to keep
// its storage; plain fields return to their defaults by themselves.
void RaceRecord::Reset() {
  std::vector<ShiftRequest> kept = std::move(requests);
  GearTables keptPlayer = std::move(player), keptOpponent = std::move(opponent);
  CoachRun keptDriven = std::move(asDriven), keptOnTime = std::move(onTime);
  *this = RaceRecord();
  kept.clear();
  requests = std::move(kept);
  for (auto [from, to] : {std::pair{&keptPlayer, &player}, std::pair{&keptOpponent, &opponent}}) {
    from->speeds.clear();
    from->times.clear();
    *to = std::move(*from);
  }
  keptDriven.Clear();
  keptOnTime.Clear();
  asDriven = std::move(keptDriven);
  onTime = std::move(keptOnTime);
}

RaceSummary Summarise(const RaceRecord& record, bool won) {
  RaceSummary summary;
  if (!record.started) return summary;
  summary.known = true;
  summary.won = won;
  // A car stopped short of the line: the player as driven until the stop and on time after it, the opponent by its
  // automatic shifts, which are on time by construction.
  const float stop =
      record.stoppedAt >= 0 ? static_cast<float>(record.stoppedAt) : std::numeric_limits<float>::infinity();
  summary.playerTime = record.playerTime >= 0
                           ? record.playerTime
                           : CoachRaceTime(record.player, record.requests, stop, record.nitrous, record.playerDistance);
  summary.opponentTime = record.opponentTime >= 0 ? record.opponentTime
                                                  : CoachRaceTime(record.opponent, {}, 0, {}, record.opponentDistance);
  // With no stop recorded, `stop` is infinite, so an upshift at any finite time counts.
  summary.launched = record.playerTime >= 0 || std::any_of(record.requests.begin(), record.requests.end(),
                                                            [&](const ShiftRequest& r) { return r.up && r.at <= stop; });
  const float gap = won ? summary.opponentTime - summary.playerTime : summary.playerTime - summary.opponentTime;
  // A win at 12.40 against 12.75 gives 0.35. A gap that contradicts `won` becomes 0, and an
  // infinite or NaN one becomes infinity, which SecondsText shows as dashes.
  summary.margin = std::isfinite(gap) ? std::max(gap, 0.0f) : std::numeric_limits<float>::infinity();
  summary.coach = record.asDriven.started()
                      ? Coach(record.asDriven, record.onTime, record.requests, record.nitrous, summary.opponentTime)
                      : Coach(record.player, record.requests, record.nitrous, record.playerDistance,
                              summary.opponentTime);
  return summary;
}

std::string SecondsText(float seconds) {
  if (!std::isfinite(seconds)) return "--";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(seconds));
  return text;
}

}  // namespace game
