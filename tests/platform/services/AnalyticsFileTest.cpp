// The analytics file after a run that ended mid-line (a full disk, a kill): the next run's first event is a line of
// its own, not glued onto the torn one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/services/AnalyticsClients.h"

namespace gd {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AnalyticsFile, ATornLastLineIsEndedBeforeTheNextRunAppends) {
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("gd-analytics-torn-" + std::to_string(::getpid()) + ".jsonl");
  const std::pair<std::string, std::string> cases[] = {
      {"{\"event\":\"a\"}\n{\"event\":\"b\",\"par", "{\"event\":\"a\"}\n{\"event\":\"b\",\"par\n{\"event\":\"c\"}\n"},
      {"{\"event\":\"a\"}\n", "{\"event\":\"a\"}\n{\"event\":\"c\"}\n"},  // a whole last line stays as it is
      {"", "{\"event\":\"c\"}\n"},
  };
  for (const auto& [before, after] : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << before;
    {
      JsonLinesFile lines(file);
      lines.WriteLine("{\"event\":\"c\"}");
    }
    EXPECT_EQ(ReadAll(file), after);
  }
  std::filesystem::remove(file);
}

// The file is never written through a link (one planted in the data folder pointing outside it), nor when it is no
// regular file; either is reported once, naming the file.
TEST(AnalyticsFile, ALinkOrAFifoIsNeverWrittenThrough) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("gd-analytics-link-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path outside = dir / "outside.txt", file = dir / "analytics.jsonl";
  std::ofstream(outside) << "outside\n";
  std::filesystem::create_symlink(outside, file);
  Log::Clear();
  {
    JsonLinesFile lines(file);
    lines.WriteLine("{\"event\":\"c\"}");
    lines.WriteLine("{\"event\":\"d\"}");
    EXPECT_EQ(lines.written(), 0u);
    EXPECT_EQ(lines.dropped(), 2u);
  }
  EXPECT_EQ(ReadAll(outside), "outside\n");
  EXPECT_TRUE(Log::Contains("cannot write " + file.string() + " (it is a link, which is never written through)"));
  std::filesystem::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  {
    JsonLinesFile lines(file);
    lines.WriteLine("{\"event\":\"c\"}");  // must not block waiting for a reader
    EXPECT_EQ(lines.written(), 0u);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gd
