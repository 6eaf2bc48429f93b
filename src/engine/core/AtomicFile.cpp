/*
 * Replaces a file's content by writing a sibling temporary file and renaming it over the target.
 * The order carries the guarantee: the data is synced before the rename, and the folder after it.
 */
#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace Engine {

namespace {

std::string ErrnoText() { return std::strerror(errno); }

// A single write may take only part of the data, so the loop goes on from what was accepted and
// retries when a signal interrupts it.
bool WriteAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  fs::create_directories(dir, ec);
  // Kept in the target's folder because a rename cannot cross file systems.
  fs::path tmp = file;
  tmp += ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + tmp.string() + ": " + ErrnoText();
    return false;
  }
  const bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // Copied now, since the close and remove below may change errno.
  const std::string writeError = ok ? std::string() : ErrnoText();
  ::close(fd);
  if (!ok) {
    fs::remove(tmp, ec);
    error = "cannot write " + tmp.string() + ": " + writeError;
    return false;
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    error = "cannot replace " + file.string() + ": " + ErrnoText();
    fs::remove(tmp, ec);
    return false;
  }
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace Engine
