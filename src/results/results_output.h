#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace richnull {

// The results file of a batch run, held open for the whole run and written in large
// blocks. Every write and the close are checked: a failure means lost rows.
class ResultsOutput {
 public:
  // Creates or empties the file named name, or takes standard output for "-".
  explicit ResultsOutput(const std::string& name);
  ~ResultsOutput();
  ResultsOutput(const ResultsOutput&) = delete;
  ResultsOutput& operator=(const ResultsOutput&) = delete;
  // One owner of the file descriptor, for the whole run.
  ResultsOutput(ResultsOutput&&) = delete;
  ResultsOutput& operator=(ResultsOutput&&) = delete;

  bool is_open() const { return fd_ >= 0; }
  // Why the file could not be opened, as the system tells it.
  const std::error_code& open_error() const { return open_error_; }
  // Adds text to the file; false once anything could not be written.
  bool write(std::string_view text);
  // Writes what is buffered and closes the file (standard output stays open); false when
  // anything of the run could not be written.
  bool close();

 private:
  bool flush();

  int fd_ = -1;
  bool owned_ = false;
  bool failed_ = false;
  std::string buffer_;
  std::error_code open_error_;
};

}  // namespace richnull
