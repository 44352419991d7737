/*
 * Compares a header line's words with the expected words position by position and throws at the
 * first mismatch. The overload taking columns builds the expected words with header_words(columns,
 * false), the form used by blank-separated results files.
 */
#include "results/richness_header.h"

#include <algorithm>

#include "data/run_error.h"

namespace richnull {

void check_header(const std::vector<std::string>& words, const std::vector<std::string>& expected,
                  const std::string& source) {
  // Walking to the longer length makes a missing or extra word a mismatch too: 3 words against 4
  // columns fails at column 4 with "the end of the line" found.
  const std::size_t longer = std::max(words.size(), expected.size());
  for (std::size_t i = 0; i < longer; ++i) {
    const bool have_word = i < words.size();
    const bool have_column = i < expected.size();
    if (have_word && have_column && words[i] == expected[i]) continue;
    std::string message = source + ", line 1, column " + std::to_string(i + 1) + ": expected ";
    message += have_column ? "\"" + expected[i] + "\"" : "the end of the line";
    message += ", found ";
    message += have_word ? "\"" + words[i] + "\"" : "the end of the line";
    throw RunError(RunError::Problem::input_file, message);
  }
}

void check_header(const std::vector<std::string>& words, const std::vector<RichnessColumn>& columns,
                  const std::string& source) {
  check_header(words, header_words(columns, false), source);
}

}  // namespace richnull
