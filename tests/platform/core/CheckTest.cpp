// GD_CHECK: a failed check hands its condition, message, file and line to the handler, which a test or a tool may
// set; the default stops the sanitizer and test builds and logs in any other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Check.h"
#include "platform/core/Log.h"

namespace {

// Shared by `Record` and the tests, since the handler is a plain function with nowhere to keep
// state; entries outlive a test, so the fixture clears them first.
std::vector<std::string> g_failures;
void Record(const gd::check::Failure& f) {
  g_failures.push_back(std::string(f.condition) + "|" + std::string(f.message) + "|" + std::to_string(f.line));
}

class Check : public ::testing::Test {
 protected:
  // Keeps the handler that was set before, so the destructor can put it back even after a test
  // sets another one itself.
  Check() : _previous(gd::check::SetHandler(&Record)) {
    g_failures.clear();
    gd::Log::Clear();
  }
  ~Check() override { gd::check::SetHandler(_previous); }

 private:
  gd::check::Handler _previous;
};

TEST_F(Check, AHoldingConditionIsTrueAndCallsNothing) {
  int evaluated = 0;
  EXPECT_TRUE(GD_CHECK(++evaluated == 1, "once"));
  EXPECT_EQ(evaluated, 1) << "the condition is evaluated once";
  EXPECT_TRUE(g_failures.empty());
}

TEST_F(Check, AFailedConditionReachesTheHandlerWithItsTextAndLine) {
  const int size = 0;
  // The check must stay on the line right after this one, or the expected number is off.
  const int line = __LINE__ + 1;
  EXPECT_FALSE(GD_CHECK(size > 0, "ChunkBy needs a size of at least 1"));
  ASSERT_EQ(g_failures.size(), 1u);
  EXPECT_EQ(g_failures[0], "size > 0|ChunkBy needs a size of at least 1|" + std::to_string(line));
}

TEST_F(Check, TheLoggedTextNamesTheFileFromTheSourceFolderAndTheLine) {
  gd::check::SetHandler(&gd::check::LogAndGoOn);
  EXPECT_FALSE(GD_CHECK(1 + 1 == 3, "arithmetic"));
  EXPECT_EQ(gd::Log::Count(gd::LogLevel::Error), 1u);
  // The path is cut to begin at `src/`, so the text does not depend on where the tree was built.
  EXPECT_EQ(gd::check::FailureText({"a != b", "say why", "/build/x/src/game/base/Hook.h", 12}),
            "src/game/base/Hook.h:12: check `a != b` failed: say why");
}

TEST_F(Check, SettingNoHandlerPutsTheDefaultBackAndTheTestsStop) {
  EXPECT_EQ(gd::check::SetHandler(nullptr), &Record);
  EXPECT_TRUE(gd::check::StopsOnFailure()) << "ctest runs with GD_TEST set";
  // The death test runs its statement in a child process, so this one lives on. With `Record`
  // still set the check would just return false and nothing would die.
  EXPECT_DEATH((void)GD_CHECK(false, "a broken precondition"), "check `false` failed: a broken precondition");
}

}  // namespace
