#pragma once

#include <iterator>
#include <sstream>
#include <string>

#include "dialogue/run.h"

namespace richnull::testing {

// The two prompts of the dialogue, as the program writes them.
inline const std::string prompts =
    "What is the name of the file with data? (no more than 20 characters)\n"
    "File should be plain text in the format of:\n"
    "\nspecies 1 \nabundance of species 1 \nspecies 2\nabundance of species 2\netc."
    "\n\n for all species in your data set\n"
    "Enter a file name for output (no more than 20 characters).\n"
    "IF FILE EXISTS, IT WILL BE ERASED.\n";

// What an in-process run showed and returned; rest is what it left unread of its input.
struct Console {
  std::string out, err, rest;
  int status;
};

inline Console run_console(const std::string& input, ClockReading clock) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = run_richnull(in, out, err, clock);
  return {out.str(), err.str(), std::string(std::istreambuf_iterator<char>(in), {}), status};
}

}  // namespace richnull::testing
