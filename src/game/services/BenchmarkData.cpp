#include "game/services/BenchmarkData.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace game {

std::string FormatFloat(float value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string("0");
}

namespace {
// The float's shortest decimal read back as a double, so 59.9f is written 59.9 rather than 59.900001525878906.
nlohmann::ordered_json Number(float value) {
  if (!std::isfinite(value)) return nullptr;
  return std::strtod(FormatFloat(value).c_str(), nullptr);
}
}  // namespace

std::string BenchmarkData::ToJson() const {
  nlohmann::ordered_json j;
  j["averageFPS"] = Number(averageFPS);
  j["maxFPS"] = Number(maxFPS);
  j["minFPS"] = Number(minFPS);
  j["durationInMS"] = Number(durationInMS);
  return j.dump();
}

}  // namespace game
