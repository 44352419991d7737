/*
 * Writes doubles as text through std::to_chars, so the locale never changes the point or the
 * digits; NaN becomes "NA" and the infinities "Inf" and "-Inf".
 */
#include "summary/fixed_number.h"

#include <array>
#include <charconv>
#include <cmath>

namespace richnull::summary {

std::string fixed_number(double value, int decimals) {
  if (std::isnan(value)) return "NA";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  std::array<char, 400> text{};
  auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
  std::string written(text.data(), end);
  // A negative value that rounds to zero, such as -0.0000001 at six decimals, is written
  // "-0.000000"; if nothing but minus signs, zeros and points is left, the sign is dropped.
  if (written.front() == '-' && written.find_first_not_of("-0.") == std::string::npos) written.erase(0, 1);
  return written;
}

std::string significant_number(double value) {
  if (std::isnan(value)) return "NA";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  // Catches -0.0 as well, which the general format would write "-0".
  if (value == 0.0) return "0";
  std::array<char, 64> text{};
  auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::general, 6);
  return {text.data(), end};
}

}  // namespace richnull::summary
