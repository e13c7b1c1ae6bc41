// The engine layer never calls the game: no file under src/platform includes a game (or app) header, names the
// game's namespace or knows one of the game's tags. Read from the sources, so a slip fails here, not in review.
// GCC 12 at -O1 with the sanitizers warns of an uninitialised std::function inside <regex>'s automaton (a false
// report from its own headers); the pragma must come before <functional> is first read.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = GD_SOURCE_DIR;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> Files(const fs::path& root, const std::set<std::string>& extensions) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && extensions.count(entry.path().extension().string())) out.push_back(entry.path());
  return out;
}

// The tags the game's content sets and its code compares, beside the kinds of object the renderer once picked
// blob shadows by. The engine's own tags ("Untagged", the main camera's) are not the game's.
std::set<std::string> GameTags() {
  std::set<std::string> tags{"Player", "Car", "Pickup"};
  const std::regex contentTag(R"re("tag"\s*:\s*"([^"]+)")re");
  for (const fs::path& file : Files(kSource / "assets", {".json"})) {
    const std::string text = Slurp(file);
    for (std::sregex_iterator m(text.begin(), text.end(), contentTag), end; m != end; ++m) tags.insert((*m)[1]);
  }
  const std::regex codeTag(R"re((?:CompareTag|SetTag)\("([^"]+)"\))re");
  for (const fs::path& file : Files(kSource / "src/game", {".h", ".cpp"})) {
    const std::string text = Slurp(file);
    for (std::sregex_iterator m(text.begin(), text.end(), codeTag), end; m != end; ++m) tags.insert((*m)[1]);
  }
  tags.erase("Untagged");
  tags.erase("MainCamera");
  return tags;
}

TEST(EngineLayer, NoPlatformFileReachesIntoTheGame) {
  const std::set<std::string> tags = GameTags();
  ASSERT_TRUE(tags.count("Player")) << "the runner's tag should be found in the main scene";
  const std::regex upward(R"re(#\s*include\s*[<"](game|app)/)re");
  const std::regex gameNamespace(R"(\bgame::|namespace\s+game\b)");
  const std::vector<fs::path> files = Files(kSource / "src/platform", {".h", ".cpp"});
  ASSERT_GT(files.size(), 50u);
  std::vector<std::string> faults;
  for (const fs::path& file : files) {
    const std::string text = Slurp(file);
    const std::string name = fs::relative(file, kSource).string();
    if (std::regex_search(text, upward)) faults.push_back(name + " includes a game or app header");
    if (std::regex_search(text, gameNamespace)) faults.push_back(name + " names the game's namespace");
    for (const std::string& tag : tags)
      if (text.find('"' + tag + '"') != std::string::npos) faults.push_back(name + " names the game's tag \"" + tag + '"');
  }
  EXPECT_TRUE(faults.empty()) << [&] {
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    return "the engine layer must not know the game:" + all;
  }();
}

}  // namespace
