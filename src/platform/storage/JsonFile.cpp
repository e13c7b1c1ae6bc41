#include "platform/storage/JsonFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace gd {

namespace fs = std::filesystem;
using nlohmann::json;

// [SECTION] parsing

namespace {

// The DOM builder, keeping where and why the parser gave up instead of throwing. Out-of-range numbers ("1e999")
// arrive here too, with their position, like syntax errors.
struct ErrorKeepingSax : nlohmann::detail::json_sax_dom_parser<json> {
  explicit ErrorKeepingSax(json& out) : json_sax_dom_parser(out, false) {}
  template <class Exception>
  bool parse_error(std::size_t position, const std::string&, const Exception& e) {
    failed = true;
    byte = position;
    what = e.what();
    return false;
  }
  bool failed = false;
  std::size_t byte = 0;
  std::string what;
};

}  // namespace

bool ParseJson(std::string_view text, json& out, std::string& error) {
  json doc;
  ErrorKeepingSax sax(doc);
  bool ok = json::sax_parse(text.begin(), text.end(), &sax);
  if (ok && !sax.failed) {
    out = std::move(doc);
    return true;
  }
  // `byte` is 1-based and points just past the offending character; count lines up to it ourselves.
  std::size_t end = std::min<std::size_t>(sax.byte > 0 ? sax.byte - 1 : 0, text.size());
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  // Keep nlohmann's explanation, without its "[json.exception...] parse error at ...: " prefix.
  std::string what = sax.failed ? sax.what : "unreadable JSON";
  std::size_t colon = what.find(": ");
  if (what.rfind("[json.exception.parse_error", 0) == 0 && colon != std::string::npos) what = what.substr(colon + 2);
  if (std::size_t bracket = what.find("] "); what.rfind("[json.exception", 0) == 0 && bracket != std::string::npos)
    what = what.substr(bracket + 2);
  error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
  return false;
}

// [SECTION] the system-call seam

namespace {

FileSystemCalls& Calls() {
  static FileSystemCalls calls;
  return calls;
}

int OpenRead(const char* path, int flags) {
  return Calls().openRead ? Calls().openRead(path, flags) : ::open(path, flags);
}
ssize_t Write(int fd, const void* data, std::size_t size) {
  return Calls().write ? Calls().write(fd, data, size) : ::write(fd, data, size);
}
int Fsync(int fd) { return Calls().fsync ? Calls().fsync(fd) : ::fsync(fd); }
int Rename(const char* from, const char* to) {
  return Calls().rename ? Calls().rename(from, to) : ::rename(from, to);
}

}  // namespace

void SetFileSystemCallsForTest(FileSystemCalls calls) { Calls() = std::move(calls); }

// [SECTION] reading

int OpenForAppend(const fs::path& path, std::string& error) {
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    error = errno == ELOOP ? "is a link, which is never written through"
            : errno == ENXIO ? "is a FIFO, not a regular file"
                             : std::string("cannot be opened for writing: ") + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "is not a regular file";
    ::close(fd);
    return -1;
  }
  return fd;
}

bool WriteAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = Write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadTextFile(const fs::path& path, std::string& out, std::string& error, std::size_t maxBytes,
                  ReadFailure* failure) {
  ReadFailure ignored;
  ReadFailure& why = failure ? *failure : ignored;
  why = ReadFailure::None;
  // Non-blocking, so a FIFO opens at once instead of waiting for a writer; it is refused below.
  int fd = OpenRead(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = errno == ENOENT || errno == ENOTDIR ? ReadFailure::Missing : ReadFailure::Unreadable;
    error = errno == ENOENT ? "does not exist" : std::string("cannot be opened for reading: ") + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = std::string("cannot be read: ") + std::strerror(errno);
    why = ReadFailure::Unreadable;
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode)    ? "is a folder, not a file"
            : S_ISFIFO(st.st_mode) ? "is a FIFO, not a regular file"
            : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "is a device, not a regular file"
                                                          : "is not a regular file";
    why = ReadFailure::NotAFile;
    ::close(fd);
    return false;
  }
  auto tooLarge = [&] {
    error = "is larger than " + std::to_string(maxBytes) + " bytes";
    why = ReadFailure::TooLarge;
    ::close(fd);
    return false;
  };
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return tooLarge();
  // Read at most one byte past the limit: a file that grows while it is read is still bounded.
  std::string text;
  text.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == text.size()) {
      if (text.size() > maxBytes) return tooLarge();
      text.resize(std::min(text.size() * 2, maxBytes + 1));
    }
    ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("read failed: ") + std::strerror(errno);
      why = ReadFailure::Unreadable;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > maxBytes) return tooLarge();
  text.resize(got);
  out = std::move(text);
  return true;
}

bool ReadJsonFile(const fs::path& path, json& out, std::string& error, std::size_t maxBytes) {
  std::string text, why;
  if (!ReadTextFile(path, text, why, maxBytes) || !ParseJson(text, out, why)) {
    error = path.string() + ": " + why;
    return false;
  }
  return true;
}

// [SECTION] atomic writes

std::string AtomicTempPrefix(const fs::path& target) { return target.filename().string() + ".tmp."; }

namespace {

std::string Errno(const std::string& step, const fs::path& path) {
  return step + " " + path.string() + ": " + std::strerror(errno);
}


// Temporary files that no save will rename any more: ours from a save that stopped half-way, and those of
// processes that are gone (a crash). Another live process's file is its save in progress and stays.
void RemoveStaleTemps(const fs::path& folder, const std::string& prefix, const fs::path& keep) {
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0 || it->path() == keep) continue;
    long pid = 0;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    auto [end, err] = std::from_chars(first, last, pid);
    if (err != std::errc() || end == first || pid <= 0) continue;
    bool gone = pid == static_cast<long>(::getpid()) || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
    std::error_code fileEc;
    if (gone && !it->is_directory(fileEc)) ::unlink(it->path().c_str());
  }
}

}  // namespace

bool WriteFileAtomically(const fs::path& target, std::string_view data, std::string& error,
                         const BeforeRenameHook& beforeRename) {
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot create folder " + folder.string() + ": " + ec.message();
    return false;
  }
  // A name of our own, created exclusively and never through a link: whatever lies in the folder (an old temporary
  // file, a folder, a link planted to point elsewhere) is not written to, and writers in other processes use
  // other names, so no writer renames another's half-written file.
  static std::atomic<unsigned> sequence{0};
  const std::string prefix = AtomicTempPrefix(target);
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder / (prefix + std::to_string(::getpid()) + "." + std::to_string(sequence++));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = Errno("cannot create", temp);
    return false;
  }
  if (!WriteAll(fd, data)) {
    error = Errno("cannot write", temp);
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  if (Fsync(fd) != 0) {
    error = Errno("cannot flush", temp);
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  if (::close(fd) != 0) {
    error = Errno("cannot close", temp);
    ::unlink(temp.c_str());
    return false;
  }
  if (beforeRename && !beforeRename(temp)) {
    error = "stopped before renaming " + temp.string();
    return false;
  }
  if (Rename(temp.c_str(), target.c_str()) != 0) {
    error = Errno("cannot rename " + temp.string() + " to", target);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename is durable only once the folder's entry is on disk.
  // The new content is in place either way; a failure here is still reported, as the save may not survive a
  // power cut. A folder whose file system has nothing to flush (EINVAL) is fine.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    error = Errno("cannot open the folder to flush it:", folder);
    return false;
  }
  if (Fsync(dir) != 0 && errno != EINVAL) {
    error = Errno("cannot flush the folder", folder);
    ::close(dir);
    return false;
  }
  ::close(dir);
  RemoveStaleTemps(folder, prefix, temp);
  return true;
}

}  // namespace gd
