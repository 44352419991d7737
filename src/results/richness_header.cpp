#include "results/richness_header.h"

#include "data/run_error.h"

namespace richnull {

void checkheader(const std::vector<std::string>& words, const std::vector<RichnessColumn>& columns,
                 const std::string& source) {
  const std::size_t longer = std::max(words.size(), columns.size());
  for (std::size_t i = 0; i < longer; ++i) {
    const bool haveword = i < words.size();
    const bool havecolumn = i < columns.size();
    if (haveword && havecolumn && words[i] == columns[i].name) continue;
    std::string message = source + ", line 1, column " + std::to_string(i + 1) + ": expected ";
    message += havecolumn ? "\"" + columns[i].name + "\"" : "the end of the line";
    message += ", found ";
    message += haveword ? "\"" + words[i] + "\"" : "the end of the line";
    throw RunError(RunError::Problem::input_file, message);
  }
}

}  // namespace richnull
