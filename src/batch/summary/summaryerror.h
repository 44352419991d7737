#pragma once

#include <stdexcept>
#include <string>

namespace richnull {

// A results, observed or output file the summary cannot use; the message names the file
// and, where it helps, the line and the column.
class SummaryError : public std::runtime_error {
 public:
  explicit SummaryError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace richnull
