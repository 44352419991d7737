#include "data/word_scanner.h"

#include <cassert>
#include <limits>
#include <utility>

namespace richnull {

namespace {

using Traits = std::streambuf::traits_type;

// The white space of the data file format, independent of any locale.
bool isspace(Traits::int_type c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isdigit(Traits::int_type c) { return c >= '0' && c <= '9'; }

}  // namespace

bool WordScanner::skip_space() {
  Traits::int_type c = text_.sgetc();
  while (c != Traits::eof() && isspace(c)) c = text_.snextc();
  return c != Traits::eof();
}

bool WordScanner::word(std::string& word) {
  if (holding_) {
    holding_ = false;
    word = std::move(held_);
    return true;
  }
  word.clear();
  if (!skip_space()) return false;
  for (Traits::int_type c = text_.sgetc(); c != Traits::eof() && !isspace(c); c = text_.snextc()) {
    word.push_back(Traits::to_char_type(c));
  }
  return true;
}

WordScanner::Number WordScanner::number(std::int32_t& value) {
  assert(!holding_ && "only a word may be read after put_back");
  if (!skip_space()) return Number::end;
  Traits::int_type c = text_.sgetc();
  const bool negative = c == '-';
  if (c == '-' || c == '+') c = text_.snextc();
  if (!isdigit(c)) return Number::unreadable;

  // Every digit is consumed even past the range, so that the number ends where its
  // digits end; the magnitude stops growing once it is out of range.
  constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; isdigit(c); c = text_.snextc()) {
    if (magnitude <= limit) magnitude = magnitude * 10 + (c - '0');
  }
  const std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value < std::numeric_limits<std::int32_t>::min() ||
      signed_value > std::numeric_limits<std::int32_t>::max()) {
    return Number::unreadable;
  }
  value = static_cast<std::int32_t>(signed_value);
  return Number::read;
}

void WordScanner::put_back(std::string word) {
  held_ = std::move(word);
  holding_ = true;
}

}  // namespace richnull
