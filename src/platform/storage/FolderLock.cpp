/*
 * Takes an exclusive flock on a descriptor of the folder and hands that descriptor to the returned
 * object, so the lock lasts as long as the object does. Each refusal fills `error` and `failure`
 * and returns null. Under Emscripten nothing is locked and the object holds -1, which the
 * destructor skips.
 */
#include "platform/storage/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gd {

std::unique_ptr<FolderLock> FolderLock::Take(const std::filesystem::path& folder, std::string& error,
                                             Failure& failure) {
  failure = Failure::None;
#ifdef __EMSCRIPTEN__
  (void)folder, (void)error;
  return std::unique_ptr<FolderLock>(new FolderLock(-1));
#else
  auto unusable = [&](const std::string& why) {
    error = "the data folder " + folder.string() + " cannot be used (" + why + ")";
    failure = Failure::Unusable;
    return nullptr;
  };
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return unusable(ec.message());
  // The folder itself is locked: no lock file to create, so a read-only folder can still be played from.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return unusable(std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, as close() may overwrite errno.
    const int e = errno;
    ::close(fd);
    // EWOULDBLOCK means another open of the folder holds the lock, even one in this same process;
    // other codes mean flock itself failed.
    if (e != EWOULDBLOCK) return unusable(std::string("cannot be locked: ") + std::strerror(e));
    error = "the data folder " + folder.string() +
            " is in use by another instance of the game (one game per data folder: --data-dir names another)";
    failure = Failure::InUse;
    return nullptr;
  }
  return std::unique_ptr<FolderLock>(new FolderLock(fd));
#endif
}

FolderLock::~FolderLock() {
  if (_fd >= 0) ::close(_fd);  // closing lets go of the lock
}

}  // namespace gd
