/*
 * Checks how assets are found, parsed, cached and refused when loaded by a path relative to an
 * asset folder. Each fixture test writes small JSON files into its own temporary folder, then
 * loads them through a Resources object rooted there. Failures are read back from a ContentErrors
 * list, while successful loads are compared by content or by pointer to show sharing. A derived
 * fixture adds symbolic links, some leading out of the folder, and the last test uses a Resources
 * with no folder at all.
 */
#include <gtest/gtest.h>

#include "ContentTestSupport.h"

namespace gd::test {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

struct LevelRecord {
  // Starts at -1 so a record whose index was never read differs from the valid index 0.
  int index = -1;
  std::string name;
};

void ReadLevel(LevelRecord& r, FieldReader& f) {
  f.Require("index", r.index);
  f.Read("name", r.name);
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The component types must be known before a prefab that names "TestWheel" is loaded.
    RegisterTestComponents();
    Log::Clear();
  }
  Engine engine;
  TempFolder folder;
  // Must stay below folder, whose path it takes, because members are initialized in declaration
  // order. The root is the parent of Resources/, so Scenes/ can sit beside it.
  Resources resources{folder.path()};
};

TEST_F(ResourcesTest, FolderListsOneKindSortedByPathWhateverTheOrderOnDisk) {
  // Written out of order, in a subfolder too, with files of other kinds beside them.
  folder.Write("Resources/Platforms/sub/a.prefab.json", R"({})");
  folder.Write("Resources/Platforms/b.prefab.json", R"({})");
  folder.Write("Resources/Platforms/A.prefab.json", R"({})");
  folder.Write("Resources/Platforms/notes.txt", "not content");
  folder.Write("Resources/Platforms/tuning.json", R"({"index": 1})");
  folder.Write("Resources/Platforms/demo.scene.json", R"({"objects": []})");
  // Shares the text prefix "Platforms" but is another folder, so it must not show up in the
  // listing.
  folder.Write("Resources/PlatformsOld/c.prefab.json", R"({})");

  // Order is by character value over the whole path: 'A' (65) comes before 'b' (98), and "b"
  // before "sub/", which puts sub/a last.
  const Paths sorted = {"Platforms/A.prefab.json", "Platforms/b.prefab.json", "Platforms/sub/a.prefab.json"};
  EXPECT_EQ(resources.List("Platforms/", Resources::kTemplates), sorted);
  EXPECT_EQ(resources.List("Platforms", Resources::kTemplates), sorted);
  // Prefab and scene files end in .json too, yet only tuning.json counts as plain JSON.
  EXPECT_EQ(resources.List("Platforms/", Resources::kJson), Paths{"Platforms/tuning.json"});

  auto templates = resources.LoadTemplates("Platforms/");
  ASSERT_EQ(templates.size(), 3u);
  EXPECT_EQ(templates[0]->name(), "A");
  EXPECT_EQ(templates[1]->name(), "b");
  EXPECT_EQ(templates[2]->name(), "a");
  EXPECT_EQ(resources.LoadAllJson("Platforms/").size(), 1u);
}

TEST_F(ResourcesTest, MissingFolderIsEmptyAndABadFileIsLeftOutAndReported) {
  EXPECT_TRUE(resources.LoadTemplates("Nothing/").empty());
  EXPECT_EQ(Log::Count(LogLevel::Error), 0u);

  folder.Write("Resources/Data/Levels/0.json", R"({"index": 0, "name": "first"})");
  folder.Write("Resources/Data/Levels/1.json", R"({"name": "no index"})");
  folder.Write("Resources/Data/Levels/2.json", R"({"index": 2})");
  ContentErrors errors;
  auto levels = resources.LoadRecords<LevelRecord>("Data/Levels/", ReadLevel, &errors);
  // Positions follow the files that loaded, not their names: with 1.json dropped, levels[1] is the
  // record from 2.json.
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0]->index, 0);
  EXPECT_EQ(levels[0]->name, "first");
  EXPECT_EQ(levels[1]->index, 2);
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_NE(errors.messages[0].find("Data/Levels/1.json: $.index: is missing"), std::string::npos);
}

TEST_F(ResourcesTest, AssetsAreReadOnceAndShared) {
  folder.Write("Resources/Gates/Gate.prefab.json", R"({"components": [{"type": "TestWheel", "radius": 1}]})");
  folder.Write("Resources/Config.json", R"({"index": 7})");
  auto gate = resources.LoadTemplate("Gates/Gate");
  ASSERT_TRUE(gate);
  // The short and the full file name must lead to the same cached object, as must a folder load.
  EXPECT_EQ(resources.LoadTemplate("Gates/Gate.prefab.json"), gate);
  EXPECT_EQ(resources.LoadTemplates("Gates").at(0), gate);
  auto config = resources.LoadRecord<LevelRecord>("Config", ReadLevel);
  ASSERT_TRUE(config);
  // The empty path means the whole Resources folder. Config.json is the only plain JSON there, so
  // it is at position 0.
  EXPECT_EQ(resources.LoadRecords<LevelRecord>("", ReadLevel).at(0), config);

  // Changing the file does not change what was loaded; only clearing the cache reads it again.
  folder.Write("Resources/Config.json", R"({"index": 8})");
  EXPECT_EQ(resources.LoadRecord<LevelRecord>("Config", ReadLevel)->index, 7);
  // The same file read as another kind is its own asset.
  auto raw = resources.LoadJson("Config");
  ASSERT_TRUE(raw);
  // This is the first raw read of the file, so it sees 8 while the cached record still says 7.
  EXPECT_EQ((*raw)["index"], 8);
  resources.ClearCache();
  EXPECT_EQ(resources.LoadRecord<LevelRecord>("Config", ReadLevel)->index, 8);
}

TEST_F(ResourcesTest, ScenesComeFromTheScenesFolder) {
  folder.Write("Scenes/Main.scene.json", R"({"objects": [{"name": "Root"}]})");
  ContentErrors errors;
  auto main = resources.LoadScene("Main", &errors);
  ASSERT_TRUE(main) << Joined(errors);
  ASSERT_EQ(main->roots().size(), 1u);
  EXPECT_EQ(main->roots()[0].name, "Root");
}

// [SECTION] paths that try to leave the asset folder

class PathEscapeTest : public ResourcesTest {
 protected:
  void SetUp() override {
    ResourcesTest::SetUp();
    // Valid JSON with an index, so a load that reached it would succeed; only the path check can
    // make it fail.
    outside.Write("secret.json", R"({"index": 1})");
    folder.Write("Resources/Data/ok.json", R"({"index": 1})");
    fs::create_directory_symlink(outside.path(), folder.path() / "Resources/Linked");
    fs::create_symlink(outside.path() / "secret.json", folder.path() / "Resources/Data/leak.json");
    // A link that stays inside is fine.
    fs::create_symlink(folder.path() / "Resources/Data/ok.json", folder.path() / "Resources/Data/alias.json");
  }
  TempFolder outside;
};

TEST_F(PathEscapeTest, RefusedWithAnErrorThatSaysWhy) {
  struct Case {
    std::string path;
    std::string why;
  };
  // The first five can be refused from their text alone. The last two look harmless and lead
  // outside only once their links are resolved.
  const std::vector<Case> cases = {
      {"../outside.json", "\"..\" is not allowed"},
      {"Data/../../x", "\"..\" is not allowed"},
      {"/etc/passwd", "absolute paths are not allowed"},
      {(outside.path() / "secret.json").string(), "absolute paths are not allowed"},
      {"Data\\..\\..\\x", "use '/'"},
      {"Linked/secret", "leads outside"},
      {"Data/leak", "leads outside"},
  };
  for (const Case& c : cases) {
    ContentErrors errors;
    EXPECT_EQ(resources.LoadJson(c.path, &errors), nullptr) << c.path;
    ASSERT_EQ(errors.messages.size(), 1u) << c.path;
    EXPECT_NE(errors.messages[0].find("resource \"" + c.path + "\""), std::string::npos) << errors.messages[0];
    EXPECT_NE(errors.messages[0].find(c.why), std::string::npos) << errors.messages[0];
    // Where as well as what: the line opens with the folder the path resolves against.
    EXPECT_EQ(errors.messages[0].rfind((folder.path() / "Resources").generic_string(), 0), 0u) << errors.messages[0];
  }
  ContentErrors errors;
  EXPECT_TRUE(resources.List("../", Resources::kJson, &errors).empty());
  EXPECT_FALSE(errors.empty());
}

// The listing at the end counts alias, leak and ok under Data. Following Linked would add
// secret.json and make four, whereas leak.json is listed but refused on loading.
TEST_F(PathEscapeTest, FolderLoadsSkipLinksOutAndKeepLinksInside) {
  ContentErrors errors;
  auto all = resources.LoadRecords<LevelRecord>("Data", ReadLevel, &errors);
  EXPECT_EQ(all.size(), 2u);  // alias.json and ok.json
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_NE(errors.messages[0].find("Data/leak.json"), std::string::npos);
  EXPECT_NE(errors.messages[0].find("leads outside"), std::string::npos);
  // A linked folder is not followed when listing.
  EXPECT_TRUE(resources.List("", Resources::kJson).size() == 3u);
}

TEST(ResourcesWithoutFolder, EveryLoadSaysNoFolderIsSet) {
  Resources none;
  ContentErrors errors;
  EXPECT_EQ(none.LoadTemplate("Gates/Gate", &errors), nullptr);
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_NE(errors.messages[0].find("no asset folder is set"), std::string::npos);
}

}  // namespace
}  // namespace gd::test
