#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace richnull {

// Splits an option's list of column names at its commas ("sample,species,count"); false
// unless it gives exactly count names, none empty and no two the same.
bool split_column_names(const std::string& text, std::size_t count, std::vector<std::string>& names);

}  // namespace richnull
