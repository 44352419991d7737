#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_run.h"

namespace richnull::testing {

struct BatchOutcome {
  int status;
  std::string out;
  std::string err;
};

// richnull-batch run in-process with the given arguments, at a fixed clock reading, on a
// machine of `cores` cores and `memory` bytes (0: unknown).
inline BatchOutcome run_batch_in_process(std::vector<std::string> args, int cores = 1, std::uint64_t memory = 0) {
  args.insert(args.begin(), "richnull-batch");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out;
  std::ostringstream err;
  const batch::BatchConsole console{out, err, false, ClockReading{1700000000, 250}, [] { return 0.0; }, cores, memory};
  const int status = batch::run_batch(static_cast<int>(argv.size()), argv.data(), console);
  return {status, out.str(), err.str()};
}

}  // namespace richnull::testing
