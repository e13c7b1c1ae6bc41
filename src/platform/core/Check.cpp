/*
 * Turns a failed check into a call of the current handler. Fail packs the details into a Failure
 * and passes it on; the default handler logs it, then aborts if StopsOnFailure says so.
 */
#include "platform/core/Check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Log.h"

namespace gd::check {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
#else
constexpr bool kSanitizerBuild = false;
#endif

void DefaultHandler(const Failure& failure) {
  LogAndGoOn(failure);
  if (!StopsOnFailure()) return;
  // Written to stderr and flushed because abort ends the process without normal cleanup.
  std::fputs(("stopping: " + FailureText(failure) + "\n").c_str(), stderr);
  std::fflush(stderr);
  std::abort();
}

Handler g_handler = nullptr;

}  // namespace

// Null stands for the default internally, but the returned handler is never null, so it can be
// passed back to restore it.
Handler SetHandler(Handler handler) {
  Handler previous = g_handler ? g_handler : &DefaultHandler;
  g_handler = handler == &DefaultHandler ? nullptr : handler;
  return previous;
}

// An unset or empty GD_TEST, or "0", does not ask for a stop.
bool StopsOnFailure() {
  const char* test = std::getenv("GD_TEST");
  return kSanitizerBuild || (test && *test && std::string_view(test) != "0");
}

std::string FailureText(const Failure& failure) {
  // The last "src/" wins: "/work/src/game/src/Main.cpp" becomes "src/Main.cpp".
  std::string_view file = failure.file;
  // From the source folder down: the same text on every machine.
  if (auto at = file.rfind("src/"); at != std::string_view::npos) file.remove_prefix(at);
  return std::string(file) + ":" + std::to_string(failure.line) + ": check `" + std::string(failure.condition) +
         "` failed: " + std::string(failure.message);
}

void LogAndGoOn(const Failure& failure) { Log::Error(FailureText(failure)); }

bool Fail(std::string_view condition, std::string_view message, std::string_view file, int line) {
  (g_handler ? g_handler : &DefaultHandler)(Failure{condition, message, file, line});
  return false;
}

}  // namespace gd::check
