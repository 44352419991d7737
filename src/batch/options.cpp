#include "batch/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <optional>

#include "batch/whole_number.h"
#include "random/seed.h"

namespace richnull::batch {

namespace {

// Whole numbers are typed in decimal, nothing else: CLI11 alone would take 0x10, 1e21 (and
// cap it) or a number with blanks around it.
// Made where it is used: a validator at namespace scope could throw before main.
CLI::Validator decimal() {
  return {[](const std::string& text) {
            const std::size_t first = text.rfind('-', 0) == 0 ? 1 : 0;
            if (text.size() > first && text.find_first_not_of("0123456789", first) == std::string::npos) {
              return std::string();
            }
            return "\"" + text + "\" is not a whole number in decimal";
          },
          "", "decimal"};
}

}  // namespace

Seed choose_seed(const BatchOptions& options, std::int64_t seconds, std::int32_t milliseconds) {
  Seed seed;
  if (options.method == Method::classic) {
    const auto typed = options.seed ? parse_whole<std::int32_t>(*options.seed) : seed_word({seconds, milliseconds});
    if (!typed || *typed < min_classic_seed || *typed > max_classic_seed) {
      throw CLI::ValidationError("--seed",
                                 "the classic method takes a seed from -2147483647 to -1, a state word as the clock "
                                 "gives it (0, positive seeds and -2147483648 would all start the generator as -1)");
    }
    seed.classic = *typed;
  } else {
    const auto typed = options.seed
                           ? parse_whole<std::uint64_t>(*options.seed)
                           : static_cast<std::uint64_t>(seconds) * 1000 + static_cast<std::uint64_t>(milliseconds);
    if (!typed) throw CLI::ValidationError("--seed", "the fast method takes a seed from 0 to 18446744073709551615");
    seed.fast = *typed;
  }
  return seed;
}

void add_batch_options(CLI::App& app, BatchOptions& options) {
  app.add_option("DATAFILE", options.data_file, "Data file, in the format richnull reads")->required();
  // Required unless --exact-only, which the summary options check.
  app.add_option("RESULTSFILE", options.results_file, "Results file to create or empty; - for standard output");
  app.add_option("-n,--iterations", options.iterations, "Number of random placements")
      ->type_name("N")
      ->check(decimal())
      ->check(CLI::Range(std::int64_t{1}, max_iterations).description(""))
      ->capture_default_str();
  app.add_option_function<std::string>(
         "-s,--seed", [&options](const std::string& typed) { options.seed = typed; },
         "Seed of the generator (default: from the clock); fast: 0 to 18446744073709551615, "
         "classic: the state word, -2147483647 to -1")
      ->type_name("N")
      ->check(decimal());
  app.add_option_function<std::string>(
         "-m,--method",
         [&options](const std::string& name) { options.method = name == "classic" ? Method::classic : Method::fast; },
         "fast: an exact sampler on all threads; classic: richnull's own placement")
      ->type_name("fast|classic")
      ->check(CLI::IsMember({"fast", "classic"}).description(""))
      ->default_str("fast");
  app.add_option("-j,--threads", options.threads, "Threads for the fast method (default: the number of cores)")
      ->type_name("N")
      ->check(decimal())
      ->check(CLI::Range(1, max_threads).description(""))
      ->capture_default_str();
  app.add_flag("-q,--quiet", options.quiet, "No progress bar and no data file report");
  add_summary_options(app, options.summary, options.results_file);
  add_part_options(app, options);
}

}  // namespace richnull::batch
