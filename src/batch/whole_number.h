#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace richnull::batch {

// A whole number written in decimal and nothing else: no blanks, no trailing text, in the
// range of Number.
template <typename Number>
std::optional<Number> parse_whole(std::string_view text) {
  Number value{};
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace richnull::batch
