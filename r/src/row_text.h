#pragma once

#include <cstdint>
#include <string_view>

namespace richnull::r {

// Reads a block of row lines as the engine writes them, each count followed by one blank
// and each row by a line break, into a column-major table of `rows` rows and `columns`
// columns, the block's first line into row `first`. Returns the number of lines read;
// throws std::runtime_error for text of another shape.
std::int64_t read_rows(std::string_view text, std::int64_t columns, std::int64_t first, std::int64_t rows, int* table);

}  // namespace richnull::r
