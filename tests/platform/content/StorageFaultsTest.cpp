// The storage layer under hostile input and a failing disk: numbers out of range, files that are not files, reads
// that fail for a while, planted temporary names, several writers at once, and saves cut short by a kill or an
// injected write, fsync or rename failure. The record must always parse and never go back past the last save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "ContentTestSupport.h"
#include "platform/storage/JsonFile.h"
#include "platform/storage/PreferencesStore.h"

namespace gd::test {
namespace {

namespace fs = std::filesystem;

bool IsFolder(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

class StorageFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetPrintLevel(LogLevel::Silent);
    Log::Clear();
  }
  void TearDown() override {
    SetFileSystemCallsForTest({});
    Log::SetPrintLevel(LogLevel::Message);
  }
  TempFolder folder;
  fs::path dataDir = folder.path() / "data";
  fs::path prefs = dataDir / "prefs.json";

  // The "n" the store on disk holds now, or -1 when it holds none.
  long StoredCount() const {
    PreferencesStore store(dataDir);
    return store.HasKey("n") ? std::stol(store.GetString("n")) : -1;
  }
};

TEST_F(StorageFaults, NumbersOutOfRangeAreParseErrorsWithTheirPlace) {
  const char* texts[] = {"1e999", "[1, -1e999]", "{\"a\":\n  1e400}"};
  const char* places[] = {"line 1, column", "line 1, column", "line 2, column"};
  for (int i = 0; i < 3; ++i) {
    nlohmann::json out;
    std::string error;
    EXPECT_FALSE(ParseJson(texts[i], out, error)) << texts[i];
    EXPECT_EQ(error.rfind(places[i], 0), 0u) << error;
    EXPECT_NE(error.find("number overflow"), std::string::npos) << error;
  }
}

TEST_F(StorageFaults, OnlyRegularFilesOfBoundedSizeAreRead) {
  fs::path fifo = folder.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::path big = folder.Write("big", std::string(kMaxReadBytes + 1, ' '));
  fs::create_directories(folder.path() / "folder");
  struct Case {
    fs::path path;
    ReadFailure failure;
    const char* why;
  };
  const Case cases[] = {
      {fifo, ReadFailure::NotAFile, "FIFO"},  // would wait for a writer for ever
      {"/dev/zero", ReadFailure::NotAFile, "device"},  // would grow without end
      {"/dev/full", ReadFailure::NotAFile, "device"},
      {folder.path() / "folder", ReadFailure::NotAFile, "folder"},
      {big, ReadFailure::TooLarge, "larger than"},
      {folder.path() / "absent", ReadFailure::Missing, "does not exist"},
  };
  for (const Case& c : cases) {
    std::string text, error;
    ReadFailure failure = ReadFailure::None;
    EXPECT_FALSE(ReadTextFile(c.path, text, error, kMaxReadBytes, &failure)) << c.path;
    EXPECT_EQ(failure, c.failure) << c.path;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.path << ": " << error;
  }
}

TEST_F(StorageFaults, PrefsThatAreNoFileOrOutOfRangeAreMovedAside) {
  // A number out of range used to abort every launch; a link to /dev/zero used to fill memory.
  folder.Write("data/prefs.json", "{\"player_data\": 1e999}");
  {
    PreferencesStore store(dataDir);
    EXPECT_TRUE(store.unreadable().empty());
    EXPECT_EQ(folder.Read("data/prefs.json.corrupt"), "{\"player_data\": 1e999}");
    EXPECT_TRUE(Log::Contains("number overflow")) << Log::Lines().back().text;
  }
  fs::create_symlink("/dev/zero", prefs);
  {
    PreferencesStore store(dataDir);
    EXPECT_TRUE(fs::is_symlink(dataDir / "prefs.json.corrupt.1"));
    store.SetString("n", "1");
    EXPECT_TRUE(store.Save());
  }
  EXPECT_EQ(StoredCount(), 1);
}

TEST_F(StorageFaults, AFileThatCannotBeReadForNowIsNeverSavedOver) {
  {
    PreferencesStore store(dataDir);
    store.SetString("player_data", "{\"levelIndex\":7}");
    ASSERT_TRUE(store.Save());
  }
  const std::string before = folder.Read("data/prefs.json");
  for (int error : {EACCES, EIO}) {
    SCOPED_TRACE(error);
    Log::Clear();
    FileSystemCalls failing;
    failing.openRead = [error](const char*, int) {
      errno = error;
      return -1;
    };
    SetFileSystemCallsForTest(failing);
    PreferencesStore store(dataDir);
    SetFileSystemCallsForTest({});
    EXPECT_FALSE(store.HasKey("player_data"));  // the game starts on defaults...
    EXPECT_FALSE(store.unreadable().empty());
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    EXPECT_TRUE(Log::Contains(prefs.string()));
    store.SetString("player_data", "{\"levelIndex\":0}");
    EXPECT_FALSE(store.Save());  // ...but never writes them over the progress it could not read
    EXPECT_TRUE(store.lastSaveFailed());
    EXPECT_EQ(folder.Read("data/prefs.json"), before);
    EXPECT_FALSE(fs::exists(dataDir / "prefs.json.corrupt"));
  }
  EXPECT_EQ(PreferencesStore(dataDir).GetString("player_data"), "{\"levelIndex\":7}");
}

TEST_F(StorageFaults, PlantedTemporaryNamesNeitherBlockNorRedirectSaves) {
  fs::create_directories(dataDir / "prefs.json.tmp");  // a folder where the old fixed temporary name was
  fs::path outside = folder.Write("outside.txt", "not yours");
  fs::create_symlink(outside, dataDir / "prefs.json.tmp.link");
  // Links at the names this process would try first.
  for (int n = 0; n < 3; ++n)
    fs::create_symlink(outside, dataDir / ("prefs.json.tmp." + std::to_string(::getpid()) + "." + std::to_string(n)));
  PreferencesStore store(dataDir);
  for (int n = 1; n <= 3; ++n) {
    store.SetString("n", std::to_string(n));
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(store.Flush()) << Log::Lines().back().text;
    EXPECT_FALSE(store.lastSaveFailed());
  }
  EXPECT_EQ(StoredCount(), 3);
  EXPECT_EQ(folder.Read("outside.txt"), "not yours");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(prefs)));
}

TEST_F(StorageFaults, SeveralProcessesSavingAtOnceAllSucceed) {
  constexpr int kWriters = 3, kSaves = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      PreferencesStore store(dataDir);
      int failed = 0;
      for (int i = 0; i < kSaves; ++i) {
        store.SetString("n", std::to_string(w * 1000 + i));
        if (!store.Save() || !store.Flush()) ++failed;
      }
      ::_exit(failed == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer had failed saves";
  }
  long last = StoredCount();
  EXPECT_EQ(last % 1000, kSaves - 1);  // the last save of one of them
  for (const auto& entry : fs::directory_iterator(dataDir))  // every writer cleared its temporary files
    EXPECT_NE(entry.path().filename().string().rfind("prefs.json.tmp.", 0), 0u) << entry.path();
}

// [SECTION] crash safety

// A child saves 1, 2, 3, ... in the background, waits for every third save to land and reports it on a pipe; it is
// killed at a random moment. The file must parse and hold the last reported count or one of the three after it
// (the saves in between coalesce or land unreported).
TEST_F(StorageFaults, KilledAtRandomMomentsTheRecordNeverGoesBack) {
  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed() + 20261224);
  long lastCompleted = 0;
  for (int round = 0; round < 30; ++round) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipeFds[0]);
      PreferencesStore store(dataDir);
      long n = store.HasKey("n") ? std::stol(store.GetString("n")) : 0;
      store.SetString("padding", std::string(4000, 'x'));  // long enough to be cut mid-write
      for (int i = 1;; ++i) {
        store.SetString("n", std::to_string(++n));
        store.Save();
        if (i % 3 == 0 && store.Flush()) (void)!::write(pipeFds[1], &n, sizeof n);
      }
    }
    ::close(pipeFds[1]);
    ::usleep(std::uniform_int_distribution<int>(0, 15000)(random));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    long reported = 0;
    while (::read(pipeFds[0], &reported, sizeof reported) == static_cast<ssize_t>(sizeof reported))
      lastCompleted = reported;
    ::close(pipeFds[0]);

    Log::Clear();
    long stored = std::max(StoredCount(), 0L);  // no file yet: nothing was saved
    EXPECT_EQ(Log::Count(LogLevel::Warning) + Log::Count(LogLevel::Error), 0u) << "round " << round;
    EXPECT_FALSE(fs::exists(dataDir / "prefs.json.corrupt")) << "round " << round;
    EXPECT_GE(stored, lastCompleted) << "round " << round;
    EXPECT_LE(stored, lastCompleted + 3) << "round " << round;
    lastCompleted = std::max(lastCompleted, stored);
  }
}

// Saves with write, fsync and rename failing at random through the storage layer's seam (on the writer's thread): a
// failed save reports false once it has ended and leaves the last good record; a good one lands.
TEST_F(StorageFaults, InjectedWriteFsyncAndRenameFailuresNeverCostACompletedSave) {
  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed() + 7);
  int failures = 0;
  auto maybeFail = [&](int error) {
    if (std::uniform_int_distribution<int>(0, 3)(random) != 0) return false;
    errno = error;
    ++failures;
    return true;
  };
  FileSystemCalls failing;
  failing.write = [&](int fd, const void* data, std::size_t size) -> ssize_t {
    if (maybeFail(ENOSPC)) return -1;
    // A short write now and then: the rest must follow.
    return ::write(fd, data, size > 1 && random() % 2 ? size / 2 : size);
  };
  // Files only: a folder's flush comes after the rename, when the new record is in place (see the next test).
  failing.fsync = [&](int fd) { return !IsFolder(fd) && maybeFail(EIO) ? -1 : ::fsync(fd); };
  failing.rename = [&](const char* from, const char* to) { return maybeFail(EACCES) ? -1 : ::rename(from, to); };
  SetFileSystemCallsForTest(failing);
  PreferencesStore store(dataDir);
  long lastGood = -1;
  for (long n = 0; n < 60; ++n) {
    store.SetString("n", std::to_string(n));
    bool saved = store.Save() && store.Flush();
    EXPECT_EQ(store.lastSaveFailed(), !saved);
    if (saved) lastGood = n;
    EXPECT_EQ(StoredCount(), lastGood) << "after save " << n;
  }
  SetFileSystemCallsForTest({});
  RecordProperty("injectedFailures", failures);
  EXPECT_GT(failures, 10);
  EXPECT_GT(lastGood, 30);
  for (const auto& entry : fs::directory_iterator(dataDir))  // failed saves leave no temporary files behind
    EXPECT_NE(entry.path().filename().string().rfind("prefs.json.tmp.", 0), 0u) << entry.path();
}

// The folder's flush after the rename is what makes the rename survive a power cut: when it fails the save is
// reported failed (its record may not outlive a power cut), naming the folder, not passed off as saved.
TEST_F(StorageFaults, AFailedFlushOfTheFolderFailsTheSave) {
  FileSystemCalls failing;
  failing.fsync = [](int fd) {
    if (!IsFolder(fd)) return ::fsync(fd);
    errno = EIO;
    return -1;
  };
  SetFileSystemCallsForTest(failing);
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(prefs, "{}", error));
  EXPECT_NE(error.find("cannot flush the folder " + dataDir.string() + ": Input/output error"), std::string::npos)
      << error;
  PreferencesStore store(dataDir);
  store.SetString("n", "1");
  EXPECT_FALSE(store.Save() && store.Flush());
  EXPECT_TRUE(store.lastSaveFailed());
}

}  // namespace
}  // namespace gd::test
