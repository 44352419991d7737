#pragma once

#include <string>

namespace richnull {

// The interactive program's hold on its results file for the whole run, which opens and
// closes the file once per row: a second run on the same file sees the lock and stops
// instead of mixing its rows in. Only an existing regular file or a new one is locked;
// a name that cannot be opened is left to the writes to report, as they always have.
class ResultsLock {
 public:
  explicit ResultsLock(const std::string& fileout);
  ~ResultsLock();
  ResultsLock(const ResultsLock&) = delete;
  ResultsLock& operator=(const ResultsLock&) = delete;
  ResultsLock(ResultsLock&&) = delete;
  ResultsLock& operator=(ResultsLock&&) = delete;

  // Another run holds the file.
  bool held_elsewhere() const { return held_elsewhere_; }

 private:
  int fd_ = -1;
  bool held_elsewhere_ = false;
};

}  // namespace richnull
