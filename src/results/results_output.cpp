#include "results/results_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "results/file_writing.h"

namespace richnull {

namespace {

std::int64_t count_lines(std::string_view text) { return std::count(text.begin(), text.end(), '\n'); }

}  // namespace

ResultsOutput::~ResultsOutput() {
  if (owned_) ::close(fd_);
}

ResultsOutput::Opened ResultsOutput::open() {
  if (name_ == "-") {
    fd_ = STDOUT_FILENO;
    return Opened::ok;
  }
  // Not emptied yet: a run refused here leaves the file as it was.
  fd_ = open_for_writing(name_, O_CREAT);
  if (fd_ < 0) {
    open_error_ = std::error_code(errno, std::generic_category());
    return Opened::cannot_open;
  }
  owned_ = true;
  if (lock_exclusively(fd_) == FileLock::held_elsewhere) return Opened::held_elsewhere;
  struct stat info {};
  is_file_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  return Opened::ok;
}

bool ResultsOutput::keep(std::int64_t bytes) {
  lines_ = 0;
  size_ = bytes;
  // Devices and pipes have nothing to cut: they are written from where they stand.
  if (!is_file_) return bytes == 0;
  if (::ftruncate(fd_, bytes) == 0 && ::lseek(fd_, bytes, SEEK_SET) == bytes) return true;
  write_error_ = std::error_code(errno, std::generic_category());
  return false;
}

bool ResultsOutput::write(std::string_view text) {
  if (failed_) return false;
  errno = 0;
  const std::size_t written = write_prefix(fd_, text);
  if (written == text.size()) {
    size_ += static_cast<std::int64_t>(text.size());
    lines_ += count_lines(text);
    return true;
  }
  failed_ = true;
  // A short write without an error from the system is a full device.
  write_error_ = std::error_code(errno != 0 ? errno : ENOSPC, std::generic_category());
  // What reached the file up to its last line break stays; a line cut short goes.
  const std::string_view reached = text.substr(0, written);
  const std::size_t last_break = reached.rfind('\n');
  const std::size_t whole = last_break == std::string_view::npos ? 0 : last_break + 1;
  size_ += static_cast<std::int64_t>(whole);
  lines_ += count_lines(reached.substr(0, whole));
  // A file that cannot even be cut back is reported as a failed write all the same.
  if (is_file_) {
    [[maybe_unused]] const int cut = ::ftruncate(fd_, size_);
  }
  return false;
}

}  // namespace richnull
