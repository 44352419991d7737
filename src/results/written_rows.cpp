/*
 * Reads a possibly unfinished results file in 64 KiB pieces, checks that it starts with the
 * expected header, and counts complete rows. A row is any '\n'-terminated line with a non-blank
 * character. Blank lines wait until a row follows them, so trailing blanks stay uncounted. Every
 * block_rows rows, the finished block's text and end offset are stored in last_whole_block and
 * whole_bytes.
 */
#include "results/written_rows.h"

#include <istream>
#include <vector>

#include "data/run_error.h"

namespace richnull {

WrittenRows read_written_rows(std::istream& in, const std::string& source, std::string_view header,
                              std::int64_t block_rows) {
  WrittenRows found;
  std::string start(header.size(), '\0');
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<std::size_t>(in.gcount()));
  // A file shorter than the header passes if it matches the header's beginning. An empty file
  // reads 0 bytes and returns with header_complete false.
  if (start != header.substr(0, start.size())) {
    throw RunError(RunError::Problem::input_file, source + ", line 1: not the header of this data file's results");
  }
  found.file_bytes = static_cast<std::int64_t>(start.size());
  if (start.size() < header.size()) return found;
  found.header_complete = true;
  found.bytes = found.whole_bytes = static_cast<std::int64_t>(header.size());

  std::string block;   // the complete rows since the last whole block
  std::string line;    // the row being read
  std::string blanks;  // blank lines not followed by a row yet
  const auto add_row = [&](const std::string& row) {
    block += row;
    found.bytes += static_cast<std::int64_t>(row.size());
    // block_rows must be positive. With block_rows 100, the 100th row moves block into
    // last_whole_block and sets whole_bytes.
    if (++found.rows % block_rows == 0) {
      found.last_whole_block = std::move(block);
      block.clear();
      found.whole_bytes = found.bytes;
    }
  };
  std::vector<char> buffer(std::size_t{1} << 16);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    const std::string_view piece(buffer.data(), static_cast<std::size_t>(in.gcount()));
    found.file_bytes += static_cast<std::int64_t>(piece.size());
    for (std::size_t at = 0; at < piece.size();) {
      const std::size_t line_break = piece.find('\n', at);
      if (line_break == std::string_view::npos) {
        line.append(piece.substr(at));
        break;
      }
      line.append(piece.substr(at, line_break + 1 - at));
      at = line_break + 1;
      if (line.find_first_not_of(" \t\r\n") == std::string::npos) {
        blanks += line;
      } else {
        // Blank lines amid rows are rows, which the check of a resumed run then refuses.
        for (std::size_t from = 0; from < blanks.size();) {
          // Each blank line stored in blanks ends with '\n', so find always succeeds and each
          // blank line becomes its own row.
          const std::size_t end = blanks.find('\n', from) + 1;
          add_row(blanks.substr(from, end - from));
          from = end;
        }
        blanks.clear();
        add_row(line);
      }
      line.clear();
    }
  }
  if (in.bad()) throw RunError(RunError::Problem::input_file, source + ": reading failed");
  // A final line without a break stays in line and counts only toward file_bytes, not toward rows
  // or bytes.
  found.rows_after_blocks = std::move(block);
  return found;
}

}  // namespace richnull
