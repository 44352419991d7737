#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace richnull {

// The results file of a batch run, held open and locked for the whole run. Rows are
// written as they come, so a stopped run keeps everything it finished, and a failed
// write leaves the file cut back to its last complete line.
class ResultsOutput {
 public:
  enum class Opened { ok, cannot_open, held_elsewhere };

  // For the file named name, or standard output for "-"; nothing is opened yet.
  explicit ResultsOutput(std::string name) : name_(std::move(name)) {}
  ~ResultsOutput();
  ResultsOutput(const ResultsOutput&) = delete;
  ResultsOutput& operator=(const ResultsOutput&) = delete;
  // One owner of the file descriptor, and of its lock, for the whole run.
  ResultsOutput(ResultsOutput&&) = delete;
  ResultsOutput& operator=(ResultsOutput&&) = delete;

  // Opens the file for writing without emptying it, and locks a regular file for as long
  // as this object lives.
  Opened open();
  // Why the file could not be opened, as the system tells it.
  const std::error_code& open_error() const { return open_error_; }
  const std::string& name() const { return name_; }
  // A regular file: one that can be cut, and read back to be continued.
  bool is_file() const { return is_file_; }

  // Keeps the first `bytes` bytes of a regular file and writes after them (0 empties
  // it); false when the file cannot be cut.
  bool keep(std::int64_t bytes);
  // Writes text now; false once anything could not be written.
  bool write(std::string_view text);
  // Why the last write failed, as the system tells it.
  const std::error_code& write_error() const { return write_error_; }
  // The complete lines written since open() or keep().
  std::int64_t lines_written() const { return lines_; }

 private:
  std::string name_;
  int fd_ = -1;
  bool owned_ = false;
  bool is_file_ = false;
  bool failed_ = false;
  std::int64_t size_ = 0;  // bytes in a regular file up to its last complete line
  std::int64_t lines_ = 0;
  std::error_code open_error_;
  std::error_code write_error_;
};

}  // namespace richnull
