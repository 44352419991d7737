#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

#include "batch/extension.h"
#include "random/seed.h"

namespace richnull::batch {

// What the program's entry supplies from the process: the console streams, whether
// standard error is a terminal, one clock reading for the default seed, a clock for the
// progress bar (seconds since any fixed instant) and the number of cores.
struct BatchConsole {
  std::ostream& out;
  std::ostream& err;
  bool erristerminal = false;
  ClockReading clock;
  std::function<double()> seconds;
  int cores = 1;
};

// Exit statuses: a complete run, a data or output error, a usage error.
inline constexpr int statusok = 0;
inline constexpr int statusfailed = 1;
inline constexpr int statususage = 2;

// The whole batch run, from the command line to the last row and the extensions' steps.
// Returns the exit status.
int runbatch(int argc, const char* const* argv, const BatchConsole& console,
             const std::vector<std::unique_ptr<BatchExtension>>& extensions);

}  // namespace richnull::batch
