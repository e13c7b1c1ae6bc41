// The date and time of day the game writes into saves and reports. By default the system clock; a headless host
// sets a simulated one, so a headless run writes the same dates every time.
#pragma once

#include <chrono>
#include <functional>

namespace gd::calendar {

using TimePoint = std::chrono::system_clock::time_point;

TimePoint Now();
// Replaces the source of Now; an empty function goes back to the system clock.
void SetSource(std::function<TimePoint()> source);

}  // namespace gd::calendar
