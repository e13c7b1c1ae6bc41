// One game per data folder: an advisory lock on the folder itself, held while the game runs. A second instance on
// the same folder learns so before it writes anything; the system lets go of the lock when the holder ends, however
// it ends, so a killed instance never leaves a lock behind. Nothing in the browser (its storage is the page's).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace gd {

class FolderLock {
 public:
  enum class Failure { None, InUse, Unusable };

  // Creates `folder` when missing and locks it. Null when another process holds it (InUse) or the folder cannot be
  // made or opened (Unusable), with `error` naming the folder and the reason.
  static std::unique_ptr<FolderLock> Take(const std::filesystem::path& folder, std::string& error, Failure& failure);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(int fd) : _fd(fd) {}
  int _fd = -1;
};

}  // namespace gd
