#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>

#include "random/seed.h"

namespace richnull::batch {

// What the program's entry supplies from the process: the console streams, whether
// standard error is a terminal, its one clock reading for the default seed, a clock for
// the progress bar (seconds since any fixed instant), the number of cores and the
// machine's memory in bytes (0 when unknown).
struct BatchConsole {
  std::ostream& out;
  std::ostream& err;
  bool err_is_terminal = false;
  ClockReading clock;
  std::function<double()> seconds;
  int cores = 1;
  std::uint64_t memory = 0;
};

// Exit statuses: a complete run, a data or output error, a usage error, and a run that
// SIGINT or SIGTERM stopped, 128 plus the signal's number, as the shell reports it.
inline constexpr int status_ok = 0;
inline constexpr int status_failed = 1;
inline constexpr int status_usage = 2;
inline constexpr int status_signal = 128;

// The whole batch run, from the command line to the last row and the summary. Returns
// the exit status; every error of the run is caught and reported here.
int run_batch(int argc, const char* const* argv, const BatchConsole& console);

}  // namespace richnull::batch
