#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "batch/part_options.h"
#include "batch/summary_options.h"
#include "sampling/methods.h"

namespace CLI {
class App;
}

namespace richnull::batch {

using sampling::Method;

// The command line of richnull-batch, as parsed.
struct BatchOptions {
  std::string data_file;
  std::string results_file;  // "-" for standard output
  std::int64_t iterations = 10000;
  std::optional<std::string> seed;  // as typed; none when the seed comes from the clock
  Method method = Method::fast;
  int threads = 1;  // set to the number of cores before parsing
  bool quiet = false;
  PartOptions part;
  SummaryOptions summary;
};

// The largest number of threads accepted; far more than any machine gains from.
inline constexpr int max_threads = 1024;
// The most iterations a run takes: beyond any results file a disk holds, and far enough
// below 2^63 that the chunk arithmetic cannot overflow.
inline constexpr std::int64_t max_iterations = 1000000000000000000;

// Declares every option and the two file arguments on app, filling options.
void add_batch_options(CLI::App& app, BatchOptions& options);

using sampling::Seed;

// Classic seeds are negative state words, as the clock gives them: the generator starts
// every other word (0, the positive ones and -2147483648) as it starts -1.
inline constexpr std::int32_t min_classic_seed = -2147483647;
inline constexpr std::int32_t max_classic_seed = -1;

// The fast method's default seed is the clock in milliseconds; the classic one is the
// state word the interactive program would start from at the same reading. Throws
// CLI::ValidationError for a seed the method cannot take.
Seed choose_seed(const BatchOptions& options, std::int64_t seconds, std::int32_t milliseconds);

}  // namespace richnull::batch
