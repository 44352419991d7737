#pragma once

#include <cstddef>
#include <string_view>

namespace richnull {

// The fewest insertions, deletions and replacements of characters that turn a into b:
// how near a mistyped name is to each it may have meant.
std::size_t edit_distance(std::string_view a, std::string_view b);

}  // namespace richnull
