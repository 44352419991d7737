/*
 * Splits a comma-separated list of column names and accepts it only when it holds exactly count
 * names, each non-empty and no two alike.
 */
#include "tables/column_names.h"

#include <algorithm>

namespace richnull {

bool split_column_names(const std::string& text, std::size_t count, std::vector<std::string>& names) {
  names.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // Each comma closes a name, so "a,b," gives three names with the last one empty, and an empty
    // text gives one empty name.
    names.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (names.size() != count) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty() || std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), names[i]) !=
                                names.begin() + static_cast<std::ptrdiff_t>(i)) {
      return false;
    }
  }
  return true;
}

}  // namespace richnull
