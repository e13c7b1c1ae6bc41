// The progress line of long runs: what it says, and that away from a terminal it is one line each 10 %.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/Progress.h"

namespace app {
namespace {

TEST(ProgressLine, SaysDoneTotalRateAndTimeLeft) {
  struct Case {
    long long done, total;
    double seconds;
    const char* text;
  } cases[] = {
      {0, 2000, 0, "geardash: 0/2000 levels, 0.0 a second, time left unknown"},
      {200, 2000, 20, "geardash: 200/2000 levels, 10.0 a second, 3m00s left"},
      {1, 10000, 1, "geardash: 1/10000 levels, 1.0 a second, 2h46m left"},
      {2000, 2000, 210, "geardash: 2000/2000 levels, 9.5 a second, done"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressLine::Format("geardash", "levels", c.done, c.total, c.seconds), c.text);
}

TEST(ProgressLine, AwayFromATerminalPrintsOneLineEachTenPercent) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    ProgressLine progress("soak", "levels", 50, out, false);
    for (int done = 0; done <= 50; ++done) progress.Update(done);
    progress.Update(50);  // the end again: no second line
    progress.Finish();
  }
  std::rewind(out);
  std::string text;
  for (int ch; (ch = std::fgetc(out)) != EOF;) text += static_cast<char>(ch);
  std::fclose(out);
  int lines = 0;
  for (char ch : text) lines += ch == '\n';
  EXPECT_EQ(lines, 10) << text;
  EXPECT_NE(text.find("soak: 5/50 levels, "), std::string::npos) << text;
  EXPECT_NE(text.find("soak: 50/50 levels, "), std::string::npos) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos) << "no redrawing away from a terminal";
}

}  // namespace
}  // namespace app
