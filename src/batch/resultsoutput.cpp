#include "batch/resultsoutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace richnull::batch {

namespace {

// Large enough that writing costs a few system calls per megabyte of rows.
constexpr std::size_t blocksize = std::size_t{1} << 20;

// Writes all of text to the file descriptor fd, however many calls it takes.
bool writeall(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

ResultsOutput::ResultsOutput(const std::string& name) {
  if (name == "-") {
    fd_ = STDOUT_FILENO;
  } else {
    do {
      // Mode 0666, so that the user's umask decides, as for any file the shell creates.
      fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EINTR);
    owned_ = fd_ >= 0;
  }
  buffer_.reserve(blocksize);
}

ResultsOutput::~ResultsOutput() {
  if (owned_) ::close(fd_);
}

bool ResultsOutput::flush() {
  if (!failed_ && !buffer_.empty()) failed_ = !writeall(fd_, buffer_);
  buffer_.clear();
  return !failed_;
}

bool ResultsOutput::write(std::string_view text) {
  if (failed_) return false;
  if (buffer_.size() + text.size() > blocksize) {
    if (!flush()) return false;
    // A block at least as large as the buffer goes out as it is.
    if (text.size() >= blocksize) {
      failed_ = !writeall(fd_, text);
      return !failed_;
    }
  }
  buffer_ += text;
  return true;
}

bool ResultsOutput::close() {
  flush();
  if (owned_) {
    owned_ = false;
    if (::close(fd_) != 0) failed_ = true;
  }
  fd_ = -1;
  return !failed_;
}

}  // namespace richnull::batch
