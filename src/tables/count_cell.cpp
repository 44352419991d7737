/*
 * Turns the text of a table cell into a count of individuals, or into the reason it holds none,
 * and words that reason for messages. read_count_cell trims blanks and sorts out missing markers,
 * cover values and a leading minus. read_decimal then splits the number into digits and a power of
 * ten. whole_value rebuilds the number only when that power leaves no fraction and the value fits
 * max_table_count.
 */
#include "tables/count_cell.h"

#include <algorithm>
#include <cctype>

namespace richnull {

namespace {

using Problem = CellCount::Problem;

bool digit(char c) { return c >= '0' && c <= '9'; }

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values,
  // which it does not accept.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return out;
}

// Compared in lower case, so "NA", "Na" and "NULL" all count as missing; a lone "-" is caught here
// before any minus sign is read.
bool missing_value(std::string_view text) {
  const std::string word = lower(text);
  return word == "na" || word == "nan" || word == "n/a" || word == "null" || word == "-" || word == "?";
}

// Cover classes of the Braun-Blanquet and Domin scales, and percentages.
bool cover_value(std::string_view text) {
  const std::string word = lower(text);
  return word == "+" || word == "r" || word == "x" || text.find('%') != std::string_view::npos;
}

// A decimal number, perhaps with a fraction and an exponent: [digits][.digits][e[+-]digits].
struct Decimal {
  std::string digits;      // of the whole and the fraction, leading zeros dropped
  std::int64_t scale = 0;  // the value is digits * 10^scale
};

bool read_decimal(std::string_view text, Decimal& number) {
  std::size_t i = 0;
  std::size_t mantissa = 0;
  std::int64_t fraction = 0;
  // mantissa counts digits on both sides of the point, so ".5" and "5." are read but "." and "e3"
  // are not.
  for (; i < text.size() && digit(text[i]); ++i, ++mantissa) number.digits += text[i];
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && digit(text[i]); ++i, ++mantissa, ++fraction) number.digits += text[i];
  }
  if (mantissa == 0) return false;
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    for (; i < text.size() && digit(text[i]); ++i)
      exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), 100000);
    if (negative) exponent = -exponent;
  }
  if (i != text.size()) return false;
  // Leading zeros are dropped, and an all-zero number such as "0.00" keeps no digits at all, which
  // whole_value reads as 0.
  number.digits.erase(0, std::min(number.digits.find_first_not_of('0'), number.digits.size()));
  // For "2.50e1" the digits are "250" and the scale is 1 - 2 = -1.
  number.scale = exponent - fraction;
  return true;
}

CellCount whole_value(const Decimal& number) {
  std::string digits = number.digits;
  std::int64_t scale = number.scale;
  if (digits.empty()) return {Problem::none, 0};
  // Trailing zeros of the digits move into the scale.
  while (scale < 0 && digits.back() == '0') {
    digits.pop_back();
    ++scale;
  }
  // "2.50e1" loses its trailing 0 and becomes "25" at scale 0, which is 25; "2.5" stays "25" at
  // scale -1 and is not whole.
  if (scale < 0) return {Problem::not_whole, 0};
  constexpr std::size_t widest = 19;  // digits of max_table_count
  // More than 19 digits once the zeros are added is too large; 19 digits still fit in uint64_t, so
  // the loop below cannot overflow before the comparison with max_table_count.
  if (static_cast<std::int64_t>(digits.size()) + scale > static_cast<std::int64_t>(widest))
    return {Problem::too_large, 0};
  // "1e+05" becomes "1" followed by five zeros, 100000.
  digits.append(static_cast<std::size_t>(scale), '0');
  std::uint64_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  if (value > static_cast<std::uint64_t>(max_table_count)) return {Problem::too_large, 0};
  return {Problem::none, static_cast<std::int64_t>(value)};
}

}  // namespace

CellCount read_count_cell(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {Problem::empty, 0};
  // Only spaces and tabs count as blanks here.
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  if (missing_value(text)) return {Problem::missing, 0};
  // "+", "r", "x" and any text holding a percent sign are taken as cover values, not counts.
  if (cover_value(text)) return {Problem::not_whole, 0};
  const bool negative = text.front() == '-';
  Decimal number;
  if (!read_decimal(negative ? text.substr(1) : text, number)) {
    // A decimal comma, as some locales write fractions.
    const bool comma_decimal =
        std::count(text.begin(), text.end(), ',') == 1 && digit(text.front()) && digit(text.back());
    return {comma_decimal ? Problem::not_whole : Problem::not_number, 0};
  }
  const CellCount value = whole_value(number);
  // A minus passes only on a zero, so "-0" and "-0.0" read as 0, while "-3" and "-2.5" are both
  // reported as negative.
  if (negative && (value.problem != Problem::none || value.count != 0)) return {Problem::negative, 0};
  return value;
}

std::string cell_problem(CellCount::Problem problem, std::string_view text) {
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  switch (problem) {
    // none gives only the quoted text, the same as falling out of the switch.
    case Problem::none:
      break;
    case Problem::empty:
      return "the cell is empty; write 0 where the species was not found";
    case Problem::missing:
      return quoted + " is a missing value; write 0 where the species was not found";
    case Problem::negative:
      return quoted + " is negative; counts of individuals are 0 or more";
    case Problem::not_whole:
      return quoted +
             " is not a whole number of individuals: richness nulls need counts of individuals, not cover classes, "
             "percentages or other measures of abundance";
    case Problem::not_number:
      return quoted + " is not a number of individuals";
    case Problem::too_large:
      return quoted + " is more individuals than the program can count (at most " + std::to_string(max_table_count) +
             ")";
  }
  return quoted;
}

}  // namespace richnull
