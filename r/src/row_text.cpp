/*
 * Parses the engine's text rows into a column-major int table, one std::from_chars per count, and
 * returns the rows read so a caller can feed successive blocks at increasing first rows.
 */
#include "row_text.h"

#include <charconv>
#include <cstddef>
#include <stdexcept>
#include <system_error>

namespace richnull::r {

std::int64_t read_rows(std::string_view text, std::int64_t columns, std::int64_t first, std::int64_t rows, int* table) {
  const char* cursor = text.data();
  const char* const end = cursor + text.size();
  std::int64_t row = first;
  while (cursor != end) {
    if (row >= rows) throw std::runtime_error("the engine wrote more rows than asked for");
    for (std::int64_t c = 0; c < columns; ++c) {
      int value = 0;
      const auto [after, error] = std::from_chars(cursor, end, value);
      if (error != std::errc() || after == end || *after != ' ') {
        throw std::runtime_error("a row of the engine that is not a line of counts");
      }
      // Column-major: with rows 3, row 1 of column 2 lands at 1 + 3*2 = 7.
      table[static_cast<std::size_t>(row + rows * c)] = value;
      cursor = after + 1;
    }
    if (cursor == end || *cursor != '\n') throw std::runtime_error("a row of the engine with too many counts");
    ++cursor;
    ++row;
  }
  return row - first;
}

}  // namespace richnull::r
