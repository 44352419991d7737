#pragma once

#include <iosfwd>

#include "random/seed.h"

namespace richnull {

// The whole interactive run: prompts, data file, iterations and results file. Returns
// the exit status; the caller supplies the console streams and the clock reading.
int run_richnull(std::istream& in, std::ostream& out, std::ostream& err, ClockReading clock);

}  // namespace richnull
