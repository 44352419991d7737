#include "dialogue/run.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "random/ran2.h"

namespace richnull {

namespace {

constexpr std::int32_t iterations = 10000;

void writeprompt(std::ostream& out) {
  out << "What is the name of the file with data? (no more than 20 characters)\n"
      << "File should be plain text in the format of:\n"
      << "\nspecies 1 \nabundance of species 1 \nspecies 2\nabundance of species 2\netc."
      << "\n\n for all species in your data set\n";
}

}  // namespace

int runrichnull(std::istream& in, std::ostream& out, std::ostream& /*err*/, ClockReading clock) {
  std::int32_t first = seedword(clock);
  Ran2 ran2;
  (void)first;
  (void)ran2;

  writeprompt(out);
  std::string filein;
  in >> filein;
  out << "Enter a file name for output (no more than 20 characters).\n"
      << "IF FILE EXISTS, IT WILL BE ERASED.\n";
  std::string fileout;
  in >> fileout;
  in.get();  // the key that ended the name, so that a later wait needs a fresh one

  for (std::int32_t iter = 0; iter < iterations; ++iter) out << iter << ' ';
  out.flush();
  return 0;
}

}  // namespace richnull
