// Reading and writing JSON and text files, with errors that say where and what.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace gd {

// The largest file ReadTextFile reads unless told otherwise: far above any content or save file the game writes.
inline constexpr std::size_t kMaxReadBytes = 1 << 20;

// Parses `text`. On a syntax error or a number out of range returns false with `error` as "line L, column C: <what>".
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error);

// How a read failed: the file is not there, it could not be read just now (permissions, an I/O error: it may be
// fine later), or it is not a file we read (a folder, a FIFO, a device, larger than the limit).
enum class ReadFailure { None, Missing, Unreadable, NotAFile, TooLarge };

// Reads the whole of a regular file of at most `maxBytes`, without blocking on FIFOs or devices. On failure returns
// false with `error` naming the reason (not the path) and `failure` saying which kind it was.
bool ReadTextFile(const std::filesystem::path& path, std::string& out, std::string& error,
                  std::size_t maxBytes = kMaxReadBytes, ReadFailure* failure = nullptr);

// Reads and parses a JSON file. On failure `error` is "<path>: <reason>" (with line and column for syntax errors).
bool ReadJsonFile(const std::filesystem::path& path, nlohmann::json& out, std::string& error,
                  std::size_t maxBytes = kMaxReadBytes);

// Called after the temporary file is written and flushed, before it is renamed over the target. Returning false
// stops the write there, as a crash at that moment would (the temporary file is left behind). For tests.
using BeforeRenameHook = std::function<bool(const std::filesystem::path& tempFile)>;

// Replaces `target` with `data` so that a crash at any moment leaves either the old or the new content: writes a
// temporary file of its own in the same folder (created exclusively, never through a link), fsyncs it, renames it
// over the target and fsyncs the folder. Writers in several processes at once each use their own temporary file;
// the last rename wins. The folder is created when missing. On failure returns false with `error` naming the step
// and the reason.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view data, std::string& error,
                         const BeforeRenameHook& beforeRename = {});

// Opens a regular file for appending (created when missing, mode 0644), never through a link and without blocking
// on a FIFO: a descriptor, or -1 with `error` naming the reason (not the path).
int OpenForAppend(const std::filesystem::path& path, std::string& error);
// Writes all of `data` to `fd` (one write where the system allows); false on an error.
bool WriteAll(int fd, std::string_view data);

// The temporary files of `target` start with this: "<target>.tmp.<pid>.<n>".
std::string AtomicTempPrefix(const std::filesystem::path& target);

// Test seam: the system calls the file helpers make. An empty member is the real call. Tests inject failures
// (EIO on write, ENOSPC on fsync, EACCES on open, ...) by setting errno and returning -1.
struct FileSystemCalls {
  std::function<int(const char* path, int flags)> openRead;
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
  std::function<int(int fd)> fsync;
  std::function<int(const char* from, const char* to)> rename;
};
void SetFileSystemCallsForTest(FileSystemCalls calls);

}  // namespace gd
