/*
 * Returns a name unchanged unless it holds the separator, a quote or a line break; otherwise wraps
 * it in quotes.
 */
#include "data/delimited_writer.h"

namespace richnull {

std::string quoted_field(std::string_view text, char separator) {
  if (text.find_first_of(std::string{separator, '"', '\n', '\r'}) == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (const char c : text) {
    // Each quote is doubled, so a"b becomes "a""b".
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

}  // namespace richnull
