#include "results/richness_header.h"

#include "data/run_error.h"

namespace richnull {

void check_header(const std::vector<std::string>& words, const std::vector<RichnessColumn>& columns,
                  const std::string& source) {
  const std::size_t longer = std::max(words.size(), columns.size());
  for (std::size_t i = 0; i < longer; ++i) {
    const bool have_word = i < words.size();
    const bool have_column = i < columns.size();
    if (have_word && have_column && words[i] == columns[i].name) continue;
    std::string message = source + ", line 1, column " + std::to_string(i + 1) + ": expected ";
    message += have_column ? "\"" + columns[i].name + "\"" : "the end of the line";
    message += ", found ";
    message += have_word ? "\"" + words[i] + "\"" : "the end of the line";
    throw RunError(RunError::Problem::input_file, message);
  }
}

}  // namespace richnull
