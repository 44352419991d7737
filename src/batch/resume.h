#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sampling/parts.h"

namespace richnull::batch {

// Where a run takes up its results file. A resumed run first makes again the rows of the
// file's last whole chunk (or, in a file shorter than a chunk, its first chunk) and
// compares them with the file, so that a file of another seed, data set, method or part
// is never continued.
struct Continuation {
  sampling::IterationRange run;  // the iterations to make: those of check, then the missing ones
  std::string check;             // rows the file holds for the first iterations of run; may be empty
  // check is only the beginning of the first chunk made, which is written whole once it
  // has passed: the file holds fewer rows than a chunk.
  bool check_is_beginning = false;
  std::int64_t kept_bytes = 0;  // what stays of the file once check has passed, header included
  std::int64_t kept_rows = 0;
  bool write_header = false;  // the header goes first, after the kept bytes
};

// A run that empties its file: all of range to make, the header first unless it is empty.
Continuation fresh_start(sampling::IterationRange range, std::string_view header);

// The file a stopped run of range left: its whole chunks are kept and the rest made
// anew, so that the finished file is the uninterrupted run's. An empty file, or one cut
// in its header, starts afresh. Throws RunError naming the file when it starts with
// anything but the header, holds more rows than range, or holds nothing that can be
// checked: bytes without a line break and no header to show whose they are.
Continuation continue_file(const std::string& filename, std::string_view header, sampling::IterationRange range);

}  // namespace richnull::batch
