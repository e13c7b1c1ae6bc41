#include "platform/storage/JsonFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace gd {

namespace fs = std::filesystem;

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error) {
  try {
    out = nlohmann::json::parse(text.begin(), text.end());
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    // `byte` is 1-based and points just past the offending character; count lines up to it ourselves.
    std::size_t end = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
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
    std::string what = e.what();
    std::size_t colon = what.find(": ");
    if (colon != std::string::npos) what = what.substr(colon + 2);
    error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
    return false;
  }
}

bool ReadTextFile(const fs::path& path, std::string& out, std::string& error) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    error = "is a folder, not a file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = fs::exists(path, ec) ? "cannot be opened for reading" : "does not exist";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    error = "read failed";
    return false;
  }
  out = ss.str();
  return true;
}

bool ReadJsonFile(const fs::path& path, nlohmann::json& out, std::string& error) {
  std::string text, why;
  if (!ReadTextFile(path, text, why) || !ParseJson(text, out, why)) {
    error = path.string() + ": " + why;
    return false;
  }
  return true;
}

fs::path AtomicTempPath(const fs::path& target) {
  fs::path temp = target;
  temp += ".tmp";
  return temp;
}

namespace {

std::string Errno(const std::string& step, const fs::path& path) {
  return step + " " + path.string() + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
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
  fs::path temp = AtomicTempPath(target);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
  if (::fsync(fd) != 0) {
    error = Errno("cannot flush", temp);
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  ::close(fd);
  if (beforeRename && !beforeRename(temp)) {
    error = "stopped before renaming " + temp.string();
    return false;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    error = Errno("cannot rename " + temp.string() + " to", target);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename is durable only once the folder's entry is on disk.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace gd
