#pragma once

#include <cstdint>
#include <string>

#include "data/word_scanner.h"

namespace richnull {

// The precise messages of the data file reader, for richnull-batch: each names the file,
// the line and the word where it helps, and the reason. The rules themselves live in the
// reader; these only word what it refuses.

// data file "filein", line `line`: text
std::string data_message(const std::string& filein, std::int64_t line, const std::string& text);

// A number that the reader refused or did not find, expected being what it stands for
// ("the size of sample 2"). Reads the rest of the word the number stopped in, to show it.
std::string number_message(WordScanner& scan, WordScanner::Number read, std::int64_t value, const std::string& filein,
                           const std::string& expected);

// A first word other than "samples" (absent for an empty file): a byte order mark, a
// capital, "species" first, or what looks like a table.
std::string first_word_message(const WordScanner& scan, bool found, const std::string& word, const std::string& filein);

// A word found where a section word was expected; expected lists the section words that
// may stand there and after what ("\"species\" after the 2 group sizes").
std::string label_message(const WordScanner& scan, bool found, const std::string& word, const std::string& filein,
                          const std::string& expected);

// Reading that stopped early: a word or a line too long, or a read error.
std::string cut_message(const WordScanner& scan, const std::string& filein);

}  // namespace richnull
