#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/core/Random.h"

namespace gd {
namespace {

TEST(Random, SameSeedSameSequence) {
  Random::InitState(42);
  float a = Random::Range(0.0f, 1.0f);
  int b = Random::Range(0, 1000);
  // Seeding again rewinds the shared generator, so the same calls in the same order must repeat
  // both values. The order matters, because the float and the int draw from one sequence.
  Random::InitState(42);
  EXPECT_EQ(a, Random::Range(0.0f, 1.0f));
  EXPECT_EQ(b, Random::Range(0, 1000));
}

TEST(Random, RangesHaveTheRightEnds) {
  Random::InitState(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    // The int overload leaves its upper end out, so only 3, 4 and 5 may appear; the float overload
    // may return either end.
    int v = Random::Range(3, 6);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 6);
    seen.insert(v);
    float f = Random::Range(-2.0f, 2.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 2.0f);
    Vector2 d = Random::InsideUnitCircle();
    ASSERT_LE(d.x * d.x + d.y * d.y, 1.0f);
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, GuidsAreDistinctVersion4) {
  Random::InitState(1);
  std::set<Guid> ids;
  for (int i = 0; i < 1000; ++i) ids.insert(Random::NewGuid());
  EXPECT_EQ(ids.size(), 1000u);
  std::string s = Random::NewGuid().ToString();
  ASSERT_EQ(s.size(), 36u);
  // The text form groups digits 8-4-4-4-12, so index 14 (8 + 1 + 4 + 1) is the first digit of the
  // third group, where a GUID carries its version.
  EXPECT_EQ(s[14], '4');
}

TEST(Log, CapturesEveryLevelAndCounts) {
  Log::Clear();
  LogLevel old = Log::PrintLevel();
  // Silent stops the printing only: the three lines below must still be captured and counted.
  Log::SetPrintLevel(LogLevel::Silent);
  Log::Message("hello");
  Log::Warning("careful");
  Log::Error("broken");
  Log::SetPrintLevel(old);
  ASSERT_EQ(Log::Lines().size(), 3u);
  EXPECT_EQ(Log::Lines()[1].level, LogLevel::Warning);
  EXPECT_EQ(Log::Lines()[2].text, "broken");
  EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
  EXPECT_TRUE(Log::Contains("care"));
  LogLevel parsed;
  EXPECT_TRUE(Log::ParseLevel("warning", parsed));
  EXPECT_EQ(parsed, LogLevel::Warning);
  EXPECT_FALSE(Log::ParseLevel("loud", parsed));
  Log::Clear();
}

// The capture's room is made once: lines up to either bound take nothing from the heap, the ones past it are
// printed and counted but not kept, and a Clear makes the whole room free again.
TEST(Log, TheCaptureKeepsItsBoundsWithoutTheHeap) {
  ASSERT_TRUE(memory::Counting());
  const LogLevel old = Log::PrintLevel();
  Log::SetPrintLevel(LogLevel::Silent);
  Log::Clear();
  const std::string longLine(100, 'x');
  const struct {
    const char* what;
    std::string_view line;
    std::size_t kept;
  } cases[] = {
      {"short lines, up to the count of lines", "a", Log::kMaxCapturedLines},
      {"long lines, up to the bytes of text", longLine, Log::kMaxCapturedBytes / longLine.size()},
      {"empty lines", "", Log::kMaxCapturedLines},
  };
  for (const auto& c : cases) {
    const std::uint64_t before = memory::AllocationCount();
    for (std::size_t i = 0; i < Log::kMaxCapturedLines + 10; ++i) Log::Warning(c.line);
    EXPECT_EQ(memory::AllocationCount() - before, 0u) << c.what;
    EXPECT_EQ(Log::Count(LogLevel::Warning), Log::kMaxCapturedLines + 10) << c.what << ": every line counted";
    ASSERT_EQ(Log::Lines().size(), c.kept) << c.what;
    EXPECT_EQ(Log::Lines().front().text, c.line) << c.what;
    EXPECT_EQ(Log::Lines().back().text, c.line) << c.what;
    Log::Clear();
  }
  Log::SetPrintLevel(old);
}

// An optimiser may leave out a new-expression whose block is freed unseen: these tests keep their blocks in sight.
char* volatile g_kept = nullptr;
char* Kept(char* block) {
  g_kept = block;
  return g_kept;
}

TEST(Memory, CountsLiveBytes) {
  ASSERT_TRUE(memory::Counting());
  std::int64_t before = memory::CurrentBytes();
  std::uint64_t count = memory::AllocationCount();
  char* block = Kept(new char[1000]);
  EXPECT_EQ(memory::CurrentBytes() - before, 1000);
  EXPECT_EQ(memory::AllocationCount() - count, 1u);
  EXPECT_GE(memory::PeakBytes(), memory::CurrentBytes());
  delete[] block;
  EXPECT_EQ(memory::CurrentBytes(), before);
}

// A block made in an uncounted scope is left out both when it is made and when it is freed, wherever that is.
TEST(Memory, BlocksOfAnUncountedScopeAreLeftOutUntilTheyAreFreed) {
  std::int64_t before = memory::CurrentBytes();
  std::uint64_t count = memory::AllocationCount();
  char* uncounted = nullptr;
  {
    memory::UncountedScope scope;
    uncounted = Kept(new char[1000]);
  }
  char* counted = Kept(new char[10]);
  EXPECT_EQ(memory::CurrentBytes() - before, 10);
  EXPECT_EQ(memory::AllocationCount() - count, 1u);
  delete[] uncounted;
  delete[] counted;
  EXPECT_EQ(memory::CurrentBytes(), before);
}

}  // namespace
}  // namespace gd
