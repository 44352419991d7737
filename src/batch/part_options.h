#pragma once

#include <cstdint>

namespace CLI {
class App;
}

namespace richnull::batch {

struct BatchOptions;

// --part K/N makes only share K of N of the run's chunks, the parts to be joined in order
// by cat; --resume continues a results file that a stopped run left.
struct PartOptions {
  std::int64_t part = 1;
  std::int64_t parts = 1;
  bool resume = false;
};

// Declares --part and --resume on app, filling options.part, with the checks that tie
// them to the other options; declared after all of those.
void add_part_options(CLI::App& app, BatchOptions& options);

}  // namespace richnull::batch
