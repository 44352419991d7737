#include "results/results_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "results/file_writing.h"

namespace richnull {

namespace {

// Large enough that writing costs a few system calls per megabyte of rows.
constexpr std::size_t block_size = std::size_t{1} << 20;

}  // namespace

ResultsOutput::ResultsOutput(const std::string& name) {
  if (name == "-") {
    fd_ = STDOUT_FILENO;
  } else {
    fd_ = open_for_writing(name, O_CREAT | O_TRUNC);
    owned_ = fd_ >= 0;
    if (!owned_) open_error_ = std::error_code(errno, std::generic_category());
  }
  buffer_.reserve(block_size);
}

ResultsOutput::~ResultsOutput() {
  if (owned_) ::close(fd_);
}

bool ResultsOutput::flush() {
  if (!failed_ && !buffer_.empty()) failed_ = !write_all(fd_, buffer_);
  buffer_.clear();
  return !failed_;
}

bool ResultsOutput::write(std::string_view text) {
  if (failed_) return false;
  if (buffer_.size() + text.size() > block_size) {
    if (!flush()) return false;
    // A block at least as large as the buffer goes out as it is.
    if (text.size() >= block_size) {
      failed_ = !write_all(fd_, text);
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

}  // namespace richnull
