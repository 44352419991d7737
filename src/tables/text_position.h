#pragma once

#include <cstdint>
#include <string>

namespace richnull {

// Where a field of a delimited text file starts: the line of the file (1 for the first)
// and the field's place in its record, the table's column (1 for the first).
struct TextPosition {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
};

// "file:line:column", the way every message about a table names a field.
inline std::string where(const std::string& source, TextPosition at) {
  return source + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

// "file:line", for a message about a whole line.
inline std::string where_line(const std::string& source, std::uint64_t line) {
  return source + ":" + std::to_string(line);
}

}  // namespace richnull
