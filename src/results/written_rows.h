#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace richnull {

// What a results file that a run may have left unfinished holds, read to continue it:
// its complete rows, counted in blocks of block_rows from its first row.
struct WrittenRows {
  std::int64_t rows = 0;          // complete rows after the header
  std::int64_t whole_bytes = 0;   // bytes up to the end of the last whole block, header included
  std::string last_whole_block;   // the text of the last whole block; empty when there is none
  std::int64_t bytes = 0;         // bytes up to the end of the last complete row
  std::string rows_after_blocks;  // the complete rows after the last whole block
  bool header_complete = false;   // false when the header itself is missing or cut short
  std::int64_t file_bytes = 0;    // every byte read, whole rows or not
};

// Reads the text of a results file whose first line must be header (which ends in its
// line break, or is empty for a file that has none). Text after the last line break is a
// row cut short, and not counted; nor are blank lines at the end, which the readers of
// results files pass over too. Throws RunError naming source ("results file
// \"out.txt\"") when the file starts with anything but the header or a beginning of it.
WrittenRows read_written_rows(std::istream& in, const std::string& source, std::string_view header,
                              std::int64_t block_rows);

}  // namespace richnull
