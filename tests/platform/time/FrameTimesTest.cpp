/*
 * Checks a source of frame lengths that can be a fixed rate, a list or a seeded random range.
 * Next() hands out a time and moves on, while Peek() shows the coming one without using it up.
 * Times come out in seconds, but the text forms for ranges and lists are written in milliseconds.
 * The parsers give a result that tests false on failure and put the reason in `error`, which is
 * cleared before the bad inputs so that an older message cannot satisfy a check.
 */
#include "platform/time/FrameTimes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/core/Random.h"

namespace gd {
namespace {

TEST(FrameTimes, FixedAndPerSecond) {
  // A source built without arguments runs at 60 frames per second.
  FrameTimes sixty;
  EXPECT_FLOAT_EQ(sixty.Next(), 1.0f / 60);
  FrameTimes f = FrameTimes::PerSecond(144);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(f.Next(), 1.0f / 144);
  EXPECT_EQ(f.count(), 3u);
  EXPECT_FALSE(f.Exhausted());
  EXPECT_EQ(f.Describe(), "144 fps");
}

TEST(FrameTimes, ListRepeatsOrHoldsItsLastTime) {
  FrameTimes looping = FrameTimes::List({0.01f, 0.02f});
  EXPECT_FLOAT_EQ(looping.Peek(), 0.01f);
  EXPECT_FLOAT_EQ(looping.Next(), 0.01f);
  EXPECT_FLOAT_EQ(looping.Peek(), 0.02f);
  EXPECT_FLOAT_EQ(looping.Next(), 0.02f);
  EXPECT_FLOAT_EQ(looping.Next(), 0.01f);
  EXPECT_FALSE(looping.Exhausted());

  // A recording's frames: each once, then the source says it has run out.
  FrameTimes once = FrameTimes::List({0.01f, 0.03f}, false);
  once.Next();
  EXPECT_FALSE(once.Exhausted());
  EXPECT_FLOAT_EQ(once.Next(), 0.03f);
  // Exhausted turns true as soon as the last time has been handed out, not on the first call
  // beyond it. Later calls keep giving that last time.
  EXPECT_TRUE(once.Exhausted());
  EXPECT_FLOAT_EQ(once.Next(), 0.03f);
  // The nominal rate comes from the mean time: (0.01 + 0.03) / 2 = 0.02 s, so 50. Averaging the
  // two rates would give about 67.
  EXPECT_NEAR(once.NominalFps(), 50, 1e-3);
}

TEST(FrameTimes, JitterStaysInItsRangeIsSeededAndLeavesTheGameRandomAlone) {
  Random::InitState(7);
  const std::uint32_t gameDraw = [] {
    Random::InitState(7);
    return Random::NextU32();
  }();
  // Puts the game's generator back to the start of seed 7. If the jitter sources drew from it, the
  // draw after the loop would no longer equal gameDraw.
  Random::InitState(7);
  FrameTimes a = FrameTimes::Jitter(0.008f, 0.050f, 3), b = FrameTimes::Jitter(0.008f, 0.050f, 3);
  FrameTimes other = FrameTimes::Jitter(0.008f, 0.050f, 4);
  std::set<float> seen;
  bool differs = false;
  // Both start outside the range on the far side, so the first time drawn replaces them.
  float lo = 1, hi = 0;
  for (int i = 0; i < 2000; ++i) {
    float t = a.Next();
    EXPECT_EQ(t, b.Next());
    // Equal seeds must agree exactly on each draw, whereas another seed has to differ only once,
    // since single draws may coincide.
    differs |= t != other.Next();
    lo = std::min(lo, t);
    hi = std::max(hi, t);
    seen.insert(t);
    // Whole microseconds, as a recording keeps them.
    EXPECT_NEAR(t * 1e6, std::round(t * 1e6), 0.02);
  }
  EXPECT_TRUE(differs);
  EXPECT_GE(lo, 0.008f);
  EXPECT_LE(hi, 0.050f);
  // With evenly spread draws, about 24 of the 2000 fall within 0.5 ms of either end, so these
  // margins are wide enough for a fixed seed.
  EXPECT_LT(lo, 0.0085f);  // the whole range is used
  EXPECT_GT(hi, 0.0495f);
  EXPECT_GT(seen.size(), 1000u);
  EXPECT_EQ(Random::NextU32(), gameDraw);
  EXPECT_EQ(a.Describe(), "jitter 8-50 ms");
}

TEST(FrameTimes, FlagValues) {
  std::string error;
  auto fps = FrameTimes::ParseFps("24", error);
  ASSERT_TRUE(fps) << error;
  EXPECT_FLOAT_EQ(fps->Next(), 1.0f / 24);
  auto jitter = FrameTimes::ParseProfile("jitter:8-50", 1, error);
  ASSERT_TRUE(jitter) << error;
  // The nominal rate of a range uses its midpoint: (8 + 50) / 2 = 29 ms.
  EXPECT_NEAR(jitter->NominalFps(), 1000.0 / 29, 1e-3);
  // Equal ends are a valid range; only reversed ones are refused below.
  ASSERT_TRUE(FrameTimes::ParseProfile("jitter:16.7-16.7", 1, error)) << error;

  struct Bad {
    const char* text;
    const char* says;
  };
  // The whole text has to be a number, so a trailing unit or a leading space is refused, as are
  // "nan" and rates that are not positive or are far too high.
  for (const Bad& bad : {Bad{"0", "is not a frame rate"}, Bad{"-60", "is not a frame rate"},
                         Bad{"1e9", "is not a frame rate"}, Bad{"60fps", "is not a frame rate"},
                         Bad{" 60", "is not a frame rate"}, Bad{"nan", "is not a frame rate"}}) {
    error.clear();
    EXPECT_FALSE(FrameTimes::ParseFps(bad.text, error)) << bad.text;
    EXPECT_NE(error.find(bad.says), std::string::npos) << error;
  }
  // Covers missing or extra parts, reversed ends, a zero lower end and an upper end of five
  // seconds.
  for (const char* bad : {"jitter:", "jitter:8", "jitter:50-8", "jitter:0-10", "jitter:8-5000", "jitter:a-b",
                          "jitter:8--50", "jitter:8-50-60"}) {
    error.clear();
    EXPECT_FALSE(FrameTimes::ParseProfile(bad, 1, error)) << bad;
    EXPECT_NE(error.find("is not a jitter range"), std::string::npos) << bad << ": " << error;
  }
}

TEST(FrameTimes, ListFileNamesTheFileAndLineOfABadTime) {
  std::string error;
  // Comments, blank lines, stray spaces and a Windows line ending are dropped, which leaves three
  // times.
  auto list = FrameTimes::ParseList("# a browser's deltas\n16.7\n\n 33.4 # a slow one\r\n8\n", "trace.txt", error);
  ASSERT_TRUE(list) << error;
  EXPECT_FLOAT_EQ(list->Next(), 0.0167f);
  EXPECT_FLOAT_EQ(list->Next(), 0.0334f);
  EXPECT_FLOAT_EQ(list->Next(), 0.008f);
  EXPECT_EQ(list->Describe(), "trace.txt (3 frames)");

  struct Bad {
    const char* text;
    const char* error;
  };
  for (const Bad& bad : {Bad{"16\nfast\n", "trace.txt:2: 'fast' is not a frame time"},
                         Bad{"16\n\n0\n", "trace.txt:3: '0' is not a frame time"},
                         Bad{"2000\n", "trace.txt:1: '2000' is not a frame time"},
                         Bad{"16 17\n", "trace.txt:1: '16 17' is not a frame time"},
                         Bad{"# nothing\n\n", "trace.txt: holds no frame times"}}) {
    error.clear();
    EXPECT_FALSE(FrameTimes::ParseList(bad.text, "trace.txt", error)) << bad.text;
    // Compares only the start, so the message may go on with more detail.
    EXPECT_EQ(error.substr(0, std::string(bad.error).size()), bad.error) << error;
  }

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "gd-frametimes-test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "frames.txt").string();
  // The unnamed stream is destroyed at the end of this statement, which writes the file out before
  // it is read back.
  std::ofstream(path) << "20\n10\n";
  // A profile that is not a jitter range is taken as the path of a list file.
  auto loaded = FrameTimes::ParseProfile(path, 1, error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_FLOAT_EQ(loaded->Next(), 0.02f);
  error.clear();
  EXPECT_FALSE(FrameTimes::ParseProfile((dir / "missing.txt").string(), 1, error));
  EXPECT_NE(error.find("missing.txt: cannot read the frame times"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gd
