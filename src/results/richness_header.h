#pragma once

#include <string>
#include <vector>

#include "results/richness_columns.h"

namespace richnull {

// Checks that the words of a header line name exactly the columns, in order; throws
// RunError naming the first column that differs, e.g.
//   observed file "obs.txt", line 1, column 14: expected "GROUP_2", found "GROUP_3"
// where `source` is the part before the comma (observed file "obs.txt").
void check_header(const std::vector<std::string>& words, const std::vector<RichnessColumn>& columns,
                  const std::string& source);
// The same against the expected header words.
void check_header(const std::vector<std::string>& words, const std::vector<std::string>& expected,
                  const std::string& source);

}  // namespace richnull
