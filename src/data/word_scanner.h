#pragma once

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <system_error>

namespace richnull {

// Reads a data file as words and integers. A word is a run of characters other than
// white space (blank, tab, line feed, vertical tab, form feed, carriage return). An
// integer is an optionally signed decimal number after white space; it ends at the first
// character that cannot continue it, and that character starts the next word.
//
// Reading stops, as if the text had ended, at a word longer than max_word_length, at a
// line longer than max_line (when given) and at a read error; cut() tells which.
class WordScanner {
 public:
  enum class Number { read, unreadable, end };
  enum class Cut { none, long_word, long_line, read_error };

  // max_line 0: lines of any length.
  explicit WordScanner(std::streambuf& text, std::size_t max_line = 0) : text_(text), max_line_(max_line) {}

  // The next word; false, with word left empty, when only white space is left.
  bool word(std::string& word);
  // The next integer. `end` when only white space is left; `unreadable` when the next
  // word does not begin with a number or the number lies outside 32 bits.
  Number number(std::int32_t& value);

  // Hands a word just read back: the next call of word() returns it again, exactly as if
  // reading had gone back to where the word began. Works on any text, seekable or not
  // (a data file may be a pipe).
  void put_back(std::string word);

  // Why reading stopped before the end of the text, and for a read error the system's
  // reason.
  Cut cut() const { return cut_; }
  const std::error_code& read_error() const { return read_error_; }

  // For messages: the line (from 1) on which the last word or number began, and the
  // characters of the last number as far as they were read.
  std::int64_t line() const { return token_line_; }
  const std::string& number_text() const { return number_text_; }
  // Whether the last number ended at white space or at the end of the text, as a whole
  // word: not for 2.5, 0x10 or 7b.
  bool number_ends_word();
  // Adds the rest of the word that the last number stopped inside to number_text().
  void finish_number_word();

 private:
  using Traits = std::streambuf::traits_type;

  // Skips white space; false at the end of the text.
  bool skip_space();
  // One read of the text; a read error ends the text and is kept for the message.
  template <class Step>
  Traits::int_type guarded(Step step);
  // The character at the read position, and the one after the current one (which is
  // consumed); the end of the text once reading was cut.
  Traits::int_type peek();
  Traits::int_type advance(Traits::int_type current);
  void stop(Cut cut) {
    if (cut_ == Cut::none) cut_ = cut;
  }

  std::streambuf& text_;
  std::size_t max_line_;
  std::string held_;
  bool holding_ = false;
  Cut cut_ = Cut::none;
  std::error_code read_error_;
  std::int64_t line_ = 1;
  std::size_t column_ = 0;
  std::int64_t token_line_ = 1;
  std::string number_text_;
};

}  // namespace richnull
