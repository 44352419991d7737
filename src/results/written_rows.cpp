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
  if (start != header.substr(0, start.size())) {
    throw RunError(RunError::Problem::input_file, source + ", line 1: not the header of this data file's results");
  }
  if (start.size() < header.size()) return found;
  found.header_complete = true;
  found.bytes = found.whole_bytes = static_cast<std::int64_t>(header.size());

  std::string block;  // the complete rows since the last whole block
  std::string line;   // the row being read
  std::vector<char> buffer(std::size_t{1} << 16);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    const std::string_view piece(buffer.data(), static_cast<std::size_t>(in.gcount()));
    for (std::size_t at = 0; at < piece.size();) {
      const std::size_t line_break = piece.find('\n', at);
      if (line_break == std::string_view::npos) {
        line.append(piece.substr(at));
        break;
      }
      line.append(piece.substr(at, line_break + 1 - at));
      at = line_break + 1;
      block += line;
      found.bytes += static_cast<std::int64_t>(line.size());
      line.clear();
      if (++found.rows % block_rows == 0) {
        found.last_whole_block = std::move(block);
        block.clear();
        found.whole_bytes = found.bytes;
      }
    }
  }
  if (in.bad()) throw RunError(RunError::Problem::input_file, source + ": reading failed");
  found.rows_after_blocks = std::move(block);
  return found;
}

}  // namespace richnull
