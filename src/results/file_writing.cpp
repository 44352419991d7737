/*
 * Thin POSIX wrappers for the results writers. The open, write and flock calls are retried when a
 * signal interrupts them (EINTR), and stat checks keep locking and side files to regular files.
 */
#include "results/file_writing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace richnull {

int open_for_writing(const std::string& name, int flags) {
  int fd = -1;
  do {
    fd = ::open(name.c_str(), flags | O_WRONLY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::size_t write_prefix(int fd, std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    // An interrupted write wrote nothing, so it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    // A zero count or a real error ends the loop, and the caller sees the short total.
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  return written;
}

bool write_all(int fd, std::string_view text) { return write_prefix(fd, text) == text.size(); }

FileLock lock_exclusively(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return FileLock::not_lockable;
  int locked = -1;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return FileLock::taken;
  // A file system without locks cannot hold another run's lock either.
  return errno == EWOULDBLOCK ? FileLock::held_elsewhere : FileLock::not_lockable;
}

bool regular_or_missing(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode);
}

}  // namespace richnull
