#pragma once

#include <string>
#include <string_view>

namespace richnull {

// A name as a field of delimited text: as it is, or, when it holds the separator, a
// quote or a line break, in double quotes with its quotes doubled (RFC 4180).
std::string quoted_field(std::string_view text, char separator);

}  // namespace richnull
