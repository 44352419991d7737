#include "data/word_scanner.h"

#include <cassert>
#include <ios>
#include <limits>
#include <utility>

#include "data/limits.h"

namespace richnull {

namespace {

using Traits = std::streambuf::traits_type;

// The white space of the data file format, independent of any locale.
bool isspace(Traits::int_type c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isdigit(Traits::int_type c) { return c >= '0' && c <= '9'; }

// A number's text is kept for messages only: its first characters are enough.
constexpr std::size_t shown_number = 40;

}  // namespace

template <class Step>
Traits::int_type WordScanner::guarded(Step step) {
  try {
    return step();
  } catch (const std::ios_base::failure& failure) {
    // A file stream reports a failed read (a directory, a bad disk) by throwing.
    read_error_ = failure.code();
    stop(Cut::read_error);
    return Traits::eof();
  }
}

Traits::int_type WordScanner::peek() {
  if (cut_ != Cut::none) return Traits::eof();
  return guarded([this] { return text_.sgetc(); });
}

Traits::int_type WordScanner::advance(Traits::int_type current) {
  if (current == '\n') {
    ++line_;
    column_ = 0;
  } else if (++column_ > max_line_ && max_line_ > 0) {
    stop(Cut::long_line);
    return Traits::eof();
  }
  if (cut_ != Cut::none) return Traits::eof();
  return guarded([this] { return text_.snextc(); });
}

bool WordScanner::skip_space() {
  Traits::int_type c = peek();
  while (c != Traits::eof() && isspace(c)) c = advance(c);
  token_line_ = line_;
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
  for (Traits::int_type c = peek(); c != Traits::eof() && !isspace(c); c = advance(c)) {
    if (word.size() == max_word_length) {
      stop(Cut::long_word);
      word.clear();
      return false;
    }
    word.push_back(Traits::to_char_type(c));
  }
  // A word that reading cut is no word.
  if (cut_ != Cut::none) word.clear();
  return cut_ == Cut::none;
}

WordScanner::Number WordScanner::number(std::int32_t& value) {
  assert(!holding_ && "only a word may be read after put_back");
  number_text_.clear();
  if (!skip_space()) return Number::end;
  Traits::int_type c = peek();
  const bool negative = c == '-';
  if (c == '-' || c == '+') {
    number_text_.push_back(Traits::to_char_type(c));
    c = advance(c);
  }
  if (!isdigit(c)) return Number::unreadable;

  // Every digit is consumed even past the range, so that the number ends where its
  // digits end; the magnitude stops growing once it is out of range. A number longer than
  // any word is unreadable without reading on: an endless run of digits must not hang.
  constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  std::size_t digits = 0;
  for (; isdigit(c); c = advance(c)) {
    if (++digits > max_word_length) return Number::unreadable;
    if (magnitude <= limit) magnitude = magnitude * 10 + (c - '0');
    if (number_text_.size() < shown_number) number_text_.push_back(Traits::to_char_type(c));
  }
  const std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value < std::numeric_limits<std::int32_t>::min() ||
      signed_value > std::numeric_limits<std::int32_t>::max()) {
    return Number::unreadable;
  }
  value = static_cast<std::int32_t>(signed_value);
  return Number::read;
}

bool WordScanner::number_ends_word() {
  const Traits::int_type c = peek();
  return c == Traits::eof() || isspace(c);
}

void WordScanner::finish_number_word() {
  for (Traits::int_type c = peek(); c != Traits::eof() && !isspace(c); c = advance(c)) {
    if (number_text_.size() == shown_number) {
      number_text_ += "...";
      return;
    }
    number_text_.push_back(Traits::to_char_type(c));
  }
}

void WordScanner::put_back(std::string word) {
  held_ = std::move(word);
  holding_ = true;
}

}  // namespace richnull
