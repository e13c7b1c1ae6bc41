#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "ContentTestSupport.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/time/MainThreadQueue.h"

namespace gd::test {
namespace {

namespace fs = std::filesystem;

class PreferencesStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::Clear(); }
  TempFolder folder;
  fs::path dataDir = folder.path() / "data";
  bool Exists(const std::string& name) const { return fs::exists(dataDir / name); }
  std::string Read(const std::string& name) const { return folder.Read("data/" + name); }
};

TEST_F(PreferencesStoreTest, ValuesSurviveSaveAndReload) {
  {
    PreferencesStore store(dataDir);
    EXPECT_FALSE(store.HasKey("player_data"));
    EXPECT_EQ(store.GetString("player_data", "none"), "none");
    store.SetString("player_data", R"({"levelIndex":3,"money":12})");
    store.SetString("volume", "0.5");
    store.SetString("odd", "line\nbreak \"quoted\" \xc3\xa9");
    store.SetString("empty", "");
    ASSERT_TRUE(store.Save());
  }
  PreferencesStore again(dataDir);
  EXPECT_EQ(again.GetString("player_data"), R"({"levelIndex":3,"money":12})");
  EXPECT_EQ(again.GetString("volume"), "0.5");
  EXPECT_EQ(again.GetString("odd"), "line\nbreak \"quoted\" \xc3\xa9");
  EXPECT_TRUE(again.HasKey("empty"));
  EXPECT_EQ(again.GetString("empty", "default"), "");
  EXPECT_EQ(again.filePath(), dataDir / "prefs.json");
  EXPECT_EQ(Log::Count(LogLevel::Warning) + Log::Count(LogLevel::Error), 0u);
}

TEST_F(PreferencesStoreTest, DeletedKeysStayDeletedAfterSave) {
  PreferencesStore store(dataDir);
  store.SetString("a", "1");
  store.SetString("b", "2");
  store.SetString("a", "3");
  EXPECT_EQ(store.GetString("a"), "3");
  store.DeleteKey("b");
  store.DeleteKey("never-set");
  ASSERT_TRUE(store.Save());
  ASSERT_TRUE(store.Flush());
  EXPECT_FALSE(PreferencesStore(dataDir).HasKey("b"));
  EXPECT_EQ(PreferencesStore(dataDir).GetString("a"), "3");
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("a"));
  ASSERT_TRUE(store.Save());
  ASSERT_TRUE(store.Flush());
  EXPECT_FALSE(PreferencesStore(dataDir).HasKey("a"));
}

TEST_F(PreferencesStoreTest, CrashBeforeRenameKeepsTheOldFileAndTheTempIsNeverRead) {
  {
    PreferencesStore store(dataDir);
    store.SetString("money", "10");
    ASSERT_TRUE(store.Save());
  }
  const std::string before = Read("prefs.json");
  {
    PreferencesStore store(dataDir);
    store.SetString("money", "99");
    fs::path seenTemp;
    store.SetBeforeRenameForTest([&](const fs::path& temp) {
      seenTemp = temp;
      return false;  // the process "dies" here
    });
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(seenTemp.parent_path(), dataDir);  // same folder, so the rename cannot cross file systems
    EXPECT_TRUE(fs::exists(seenTemp));
    EXPECT_NE(folder.Read("data/" + seenTemp.filename().string()).find("99"), std::string::npos);
  }
  EXPECT_EQ(Read("prefs.json"), before);
  PreferencesStore after(dataDir);
  EXPECT_EQ(after.GetString("money"), "10");
  // The next save replaces the stale temporary file and lands.
  after.SetString("money", "11");
  ASSERT_TRUE(after.Save());
  ASSERT_TRUE(after.Flush());
  EXPECT_EQ(PreferencesStore(dataDir).GetString("money"), "11");
  // The temporary file the stopped save left is cleared by the next one that lands.
  for (const auto& entry : fs::directory_iterator(dataDir))
    EXPECT_NE(entry.path().filename().string().rfind(AtomicTempPrefix(dataDir / "prefs.json"), 0), 0u)
        << entry.path();
}

TEST_F(PreferencesStoreTest, UnreadableFilesAreKeptAsideAndNeverOverwritten) {
  struct Case {
    const char* text;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"{\"money\": \"1\"", "line 1, column"},    // cut short
      {"[\"money\"]", "expected a JSON object"},  // not an object
      {"{\"money\": 5}", "\"money\" is not a string"},
      {"", "line 1, column 1"},  // empty file
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Log::Clear();
    folder.Write("data/prefs.json", cases[i].text);
    PreferencesStore store(dataDir);
    EXPECT_FALSE(store.HasKey("money")) << cases[i].text;
    EXPECT_FALSE(Exists("prefs.json"));
    // The first corrupt copy is ".corrupt", later ones ".corrupt.1", ".corrupt.2"...; earlier ones stay as they were.
    std::string aside = i == 0 ? "prefs.json.corrupt" : "prefs.json.corrupt." + std::to_string(i);
    EXPECT_EQ(Read(aside), cases[i].text);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(Log::Contains((dataDir / "prefs.json").string())) << Log::Lines().back().text;
    EXPECT_TRUE(Log::Contains(cases[i].why)) << Log::Lines().back().text;
    EXPECT_TRUE(Log::Contains(aside));
  }
  EXPECT_EQ(Read("prefs.json.corrupt"), cases[0].text);
}

TEST_F(PreferencesStoreTest, MissingFileIsEmptyWithoutAWarning) {
  PreferencesStore store(dataDir);
  EXPECT_FALSE(store.HasKey("x"));
  EXPECT_EQ(Log::Lines().size(), 0u);
  EXPECT_FALSE(fs::exists(dataDir));  // nothing is written until a save
}

TEST_F(PreferencesStoreTest, FailedSaveLogsAnErrorAndKeepsTheValues) {
  folder.Write("blocker", "a file where the data folder should be");
  PreferencesStore store(folder.path() / "blocker");
  store.SetString("k", "v");
  EXPECT_TRUE(store.Save());  // handed to the writer
  EXPECT_FALSE(store.Flush());
  EXPECT_TRUE(store.lastSaveFailed());
  EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
  EXPECT_TRUE(Log::Contains("PreferencesStore: saving " + (folder.path() / "blocker" / "prefs.json").string()));
  EXPECT_EQ(store.GetString("k"), "v");
}

// [SECTION] saves written in the background

// The first write is held between writing and renaming while three more saves arrive: reads see the newest at once,
// only the newest of the three is written after it (never an older text after a newer one), and Flush returns once
// it has landed.
TEST_F(PreferencesStoreTest, SavesWhileOneIsWritingCoalesceIntoTheNewestAndFlushWaitsForIt) {
  using namespace std::chrono_literals;
  PreferencesStore store(dataDir);
  std::promise<void> entered, released;
  std::future<void> writing = entered.get_future();
  std::shared_future<void> open = released.get_future().share();
  std::vector<std::string> renamed;  // the "n" of each text that reached its rename, in order
  bool first = true;
  store.SetBeforeRenameForTest([&](const fs::path& temp) {
    renamed.push_back(nlohmann::json::parse(folder.Read("data/" + temp.filename().string())).value("n", "?"));
    if (std::exchange(first, false)) {
      entered.set_value();
      open.wait_for(30s);  // a bound for a broken build, not a measure
    }
    return true;
  });
  store.SetString("n", "1");
  ASSERT_TRUE(store.Save());
  ASSERT_EQ(writing.wait_for(30s), std::future_status::ready);
  for (const char* n : {"2", "3", "4"}) {
    store.SetString("n", n);
    EXPECT_TRUE(store.Save());
  }
  EXPECT_EQ(store.GetString("n"), "4");
  EXPECT_FALSE(Exists("prefs.json"));  // the first write is still held
  released.set_value();
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(renamed, (std::vector<std::string>{"1", "4"}));
  EXPECT_EQ(PreferencesStore(dataDir).GetString("n"), "4");
  EXPECT_EQ(Log::Count(LogLevel::Warning) + Log::Count(LogLevel::Error), 0u);
}

// How a background save ended is taken on the main thread, from the queue the engine drains each frame: a failure
// is logged there and lastSaveFailed says it until a later save lands. An outcome still queued when its store is
// gone is dropped.
TEST_F(PreferencesStoreTest, ABackgroundSaveEndsOnTheMainThreadQueue) {
  using namespace std::chrono_literals;
  MainThreadQueue queue;
  auto posted = [&] {
    for (int i = 0; i < 30000 && queue.Empty(); ++i) std::this_thread::sleep_for(1ms);
    return !queue.Empty();
  };
  const fs::path blocked = folder.Write("blocked", "a file where the data folder should be");
  {
    PreferencesStore store(blocked);
    store.SetMainThread(&queue);
    store.SetString("k", "v");
    EXPECT_TRUE(store.Save());
    ASSERT_TRUE(posted());
    EXPECT_FALSE(store.lastSaveFailed());  // not before the main thread has taken it
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
    queue.Drain();
    EXPECT_TRUE(store.lastSaveFailed());
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    EXPECT_TRUE(Log::Contains("PreferencesStore: saving " + (blocked / "prefs.json").string() + " failed"));

    fs::remove(blocked);
    EXPECT_TRUE(store.Save());
    ASSERT_TRUE(posted());
    queue.Drain();
    EXPECT_FALSE(store.lastSaveFailed());
    EXPECT_EQ(PreferencesStore(blocked).GetString("k"), "v");

    store.SetString("k", "w");
    EXPECT_TRUE(store.Save());
    ASSERT_TRUE(posted());
  }
  EXPECT_TRUE(queue.Empty());  // the store took its outcome back as it went
  queue.Drain();
  EXPECT_EQ(PreferencesStore(blocked).GetString("k"), "w");
  EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
}

TEST_F(PreferencesStoreTest, CurrentIsTheStoreTheHostSet) {
  PreferencesStore store(dataDir);
  PreferencesStore::SetCurrent(&store);
  EXPECT_TRUE(PreferencesStore::HasCurrent());
  PreferencesStore::Current().SetString("k", "v");
  EXPECT_EQ(store.GetString("k"), "v");
  PreferencesStore::SetCurrent(nullptr);
  // Without one the game still runs, on a store in memory.
  PreferencesStore::Current().SetString("k", "w");
  EXPECT_TRUE(PreferencesStore::Current().Save());
  EXPECT_FALSE(PreferencesStore::Current().persistent());
  EXPECT_EQ(store.GetString("k"), "v");
}

}  // namespace
}  // namespace gd::test
