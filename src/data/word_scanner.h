#pragma once

#include <cstdint>
#include <streambuf>
#include <string>

namespace richnull {

// Reads a data file as words and integers. A word is a run of characters other than
// white space (blank, tab, line feed, vertical tab, form feed, carriage return). An
// integer is an optionally signed decimal number after white space; it ends at the first
// character that cannot continue it, and that character starts the next word.
class WordScanner {
 public:
  enum class Number { read, unreadable, end };

  explicit WordScanner(std::streambuf& text) : text_(text) {}

  // The next word; false, with word left empty, when only white space is left.
  bool word(std::string& word);
  // The next integer. `end` when only white space is left; `unreadable` when the next
  // word does not begin with a number or the number lies outside 32 bits.
  Number number(std::int32_t& value);

  // Hands a word just read back: the next call of word() returns it again, exactly as if
  // reading had gone back to where the word began. Works on any text, seekable or not
  // (a data file may be a pipe).
  void put_back(std::string word);

 private:
  // Skips white space; false at the end of the text.
  bool skip_space();

  std::streambuf& text_;
  std::string held_;
  bool holding_ = false;
};

}  // namespace richnull
