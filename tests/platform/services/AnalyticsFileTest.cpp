// The analytics file after a run that ended mid-line (a full disk, a kill): the next run's first event is a line of
// its own, not glued onto the torn one.
#include <gtest/gtest.h>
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

}  // namespace
}  // namespace gd
