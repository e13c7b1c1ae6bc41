// Checks of programmer errors: a broken precondition, a call in the wrong order. Content errors (a file that says
// the wrong thing) are not checks; they are logged with the file and the field and the game goes on.
//
//   if (!GD_CHECK(transform != nullptr, "PunchScale needs a transform")) return;
//
// GD_CHECK(cond, message) is true when `cond` holds. When it does not, the handler hears the condition's text,
// the message, the file and the line. The default handler stops the program in the sanitizer builds and under the
// tests (GD_TEST set), where a broken precondition is a fault to fix at once; in any other build it logs the error
// and returns, and the caller goes on with a neutral value, as a player's game must.
#pragma once

#include <string>
#include <string_view>

namespace gd::check {

struct Failure {
  std::string_view condition;
  std::string_view message;
  std::string_view file;
  int line = 0;
};

using Handler = void (*)(const Failure&);

// The handler for every later failure; null puts the default back. Returns the previous one.
Handler SetHandler(Handler handler);
// The default handler's choice: stop (true) or log and go on.
bool StopsOnFailure();
// The text a failure is logged with: "file:line: check `condition` failed: message".
std::string FailureText(const Failure& failure);

// The release builds' handler: log the failure and go on. Tests of a check's neutral value pick it.
void LogAndGoOn(const Failure& failure);

// Called by GD_CHECK; always false.
bool Fail(std::string_view condition, std::string_view message, std::string_view file, int line);

}  // namespace gd::check

#define GD_CHECK(cond, message) \
  (static_cast<bool>(cond) ? true : ::gd::check::Fail(#cond, (message), __FILE__, __LINE__))
