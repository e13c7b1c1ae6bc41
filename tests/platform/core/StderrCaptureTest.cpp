// A library's stderr lines are caught while the capture is held, whether written through stdio or straight to fd 2,
// and stderr works again afterwards; the summary is one line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/core/StderrCapture.h"

namespace gd {
namespace {

TEST(StderrCapture, CatchesStdioAndRawWritesAndGivesStderrBack) {
  std::string caught;
  {
    StderrCapture capture;
    std::fprintf(stderr, "ALSA lib confmisc.c:855:(parse_card) cannot find card '0'\n");
    const char raw[] = "AL lib: (EE) could not open playback device\n";
    ASSERT_EQ(::write(2, raw, sizeof raw - 1), static_cast<ssize_t>(sizeof raw - 1));
    caught = capture.Finish();
    EXPECT_EQ(capture.Finish(), "") << "a second Finish has nothing left";
  }
  EXPECT_EQ(caught,
            "ALSA lib confmisc.c:855:(parse_card) cannot find card '0'\nAL lib: (EE) could not open playback device\n");
  // fd 2 is the test's own stderr again: a new capture starts empty and sees only its own line.
  StderrCapture again;
  std::fputs("after\n", stderr);
  EXPECT_EQ(again.Finish(), "after\n");
}

TEST(StderrCapture, SummaryIsOneLine) {
  const std::string longLine(300, 'x');
  struct Case {
    std::string text, summary;
  } cases[] = {
      {"", ""},
      {"\n\n", ""},
      {"one\n", "1 line, the first: one"},
      {"first\n\nsecond\nthird", "3 lines, the first: first"},
      {longLine + "\n", "1 line, the first: " + std::string(200, 'x') + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(StderrCapture::Summary(c.text), c.summary) << c.text;
}

}  // namespace
}  // namespace gd
