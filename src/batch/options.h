#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace richnull::batch {

enum class Method { fast, classic };

// The command line of richnull-batch, as parsed.
struct BatchOptions {
  std::string datafile;
  std::string resultsfile;  // "-" for standard output
  std::int64_t iterations = 10000;
  std::string seed;  // as typed; empty when the seed comes from the clock
  Method method = Method::fast;
  int threads = 1;  // set to the number of cores before parsing
  bool quiet = false;
};

// The largest number of threads accepted; far more than any machine gains from.
inline constexpr int maxthreads = 1024;

// Declares the options and the two file arguments on app, filling options.
void addbatchoptions(CLI::App& app, BatchOptions& options);

// The seed of a fast run as typed: a whole number from 0 to 2^64 - 1.
std::optional<std::uint64_t> parsefastseed(const std::string& text);
// The seed of a classic run as typed, the generator's first state word: a whole number
// from -2^31 to 2^31 - 1.
std::optional<std::int32_t> parseclassicseed(const std::string& text);

}  // namespace richnull::batch
