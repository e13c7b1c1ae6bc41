/*
 * Keeps the replaceable clock in a function-local static, so it is constructed on first use,
 * whichever caller comes first.
 */
#include "platform/core/Calendar.h"

#include <utility>

namespace gd::calendar {
namespace {
std::function<TimePoint()>& Source() {
  static std::function<TimePoint()> source;
  return source;
}
}  // namespace

TimePoint Now() { return Source() ? Source()() : std::chrono::system_clock::now(); }

void SetSource(std::function<TimePoint()> source) { Source() = std::move(source); }

}  // namespace gd::calendar
