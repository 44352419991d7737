/*
 * Builds the precise error texts of the data reader. Each function takes the scanner's state (its
 * line, its cut reason, the number text) and the file name, and returns a string, most of them
 * through data_message's file-and-line prefix. The helpers in the anonymous namespace sort the
 * offending word so that a hint can be picked. number_message is the only one that moves the
 * scanner: it reads the rest of the stopped word, so it has to run before any further reading.
 */
#include "data/data_messages.h"

#include <algorithm>
#include <cctype>

#include "data/limits.h"

namespace richnull {

namespace {

std::string quoted(const std::string& word) { return "\"" + word + "\""; }

std::string lower(std::string word) {
  std::transform(word.begin(), word.end(), word.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return word;
}

// A section word written with capitals, such as "Samples" or "SPECIES".
bool capitalised(const std::string& word) {
  const std::string plain = lower(word);
  // A word counts only if it differs from its lower case form and lowers to a section word:
  // "Samples" and "SPECIES" pass, while "samples" fails because plain equals word.
  return plain != word && (plain == "samples" || plain == "groups" || plain == "species");
}

bool all_digits(const std::string& text) {
  // One leading sign is skipped, and size > first rejects both "" and a lone sign: "-12" is all
  // digits, "+" is not.
  const std::size_t first = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  return text.size() > first && text.find_first_not_of("0123456789", first) == std::string::npos;
}

}  // namespace

std::string data_message(const std::string& filein, std::int64_t line, const std::string& text) {
  return "data file " + quoted(filein) + ", line " + std::to_string(line) + ": " + text;
}

std::string number_message(WordScanner& scan, WordScanner::Number read, std::int64_t value, const std::string& filein,
                           const std::string& expected) {
  if (read == WordScanner::Number::end) return "data file " + quoted(filein) + " ends before " + expected;
  // A word that does not even begin like a number is still all unread.
  const bool begun = !scan.number_text().empty();
  scan.finish_number_word();
  const std::string& text = scan.number_text();
  std::string fault = "is not a whole number";
  // The checks run in order. A word that never began as a number is "not a number". A value read
  // below zero is "negative". An unreadable run of plain digits is "too large". Anything else,
  // such as "12abc", is "not a whole number".
  if (!begun) {
    fault = "is not a number";
  } else if (read == WordScanner::Number::read && value < 0) {
    fault = "is negative";
  } else if (read == WordScanner::Number::unreadable && all_digits(text)) {
    fault = "is too large";
  }
  return data_message(filein, scan.line(), quoted(text) + " " + fault + "; expected " + expected);
}

std::string first_word_message(const WordScanner& scan, bool found, const std::string& word,
                               const std::string& filein) {
  if (!found) return "data file " + quoted(filein) + " is empty";
  std::string fault;
  // rfind with position 0 only tests whether the word starts with those bytes.
  if (word.rfind("\xEF\xBB\xBF", 0) == 0) {
    fault = "begins with a UTF-8 byte order mark; save the file as plain text without one";
  } else if (capitalised(word)) {
    fault = "expected \"samples\", found " + quoted(word) + ": section words are written in lower case";
  } else if (word == "species") {
    fault =
        "begins with \"species\"; a data file begins with its samples section: \"samples\", the number of "
        "samples, then their sizes";
  } else if (word.find_first_of(",;") != std::string::npos) {
    fault = quoted(word) +
            " looks like a table, not a data file; tables are read with --format sites-rows|species-rows|long";
  } else {
    fault = "expected \"samples\", found " + quoted(word);
  }
  return data_message(filein, scan.line(), fault);
}

std::string label_message(const WordScanner& scan, bool found, const std::string& word, const std::string& filein,
                          const std::string& expected) {
  if (!found) return "data file " + quoted(filein) + " ends before its \"species\" section";
  std::string text = "expected " + expected + ", found " + quoted(word);
  if (capitalised(word)) text += ": section words are written in lower case";
  return data_message(filein, scan.line(), text);
}

std::string cut_message(const WordScanner& scan, const std::string& filein) {
  switch (scan.cut()) {
    case WordScanner::Cut::long_word:
      return data_message(filein, scan.line(),
                          "a word longer than " + std::to_string(max_word_length) + " characters; is it a data file?");
    case WordScanner::Cut::long_line:
      return data_message(filein, scan.line(),
                          "a line longer than " + std::to_string(max_line_length) + " characters; is it a data file?");
    case WordScanner::Cut::read_error:
      return "cannot read data file " + quoted(filein) + ": " + scan.read_error().message();
    // Cut::none falls through, and the message names only the file.
    case WordScanner::Cut::none:
      break;
  }
  return "data file " + quoted(filein);
}

}  // namespace richnull
