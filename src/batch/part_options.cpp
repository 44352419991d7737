/*
 * Declares --part and --resume, whose callbacks store their values and then refuse combinations
 * with options declared earlier: --reuse, --exact-only, the classic method with several parts,
 * summaries with several parts, a clock seed, or standard output.
 */
#include "batch/part_options.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "batch/options.h"
#include "batch/whole_number.h"

namespace richnull::batch {

namespace {

// K/N with 1 <= K <= N, both plain decimal numbers.
void parse_part(const std::string& text, PartOptions& part) {
  // E.g. "3/4" gives part 3 of 4; "5/4", "0/4" and "4" (no slash) are refused.
  const std::size_t slash = text.find('/');
  const std::string_view whole(text);
  const auto k = slash == std::string::npos ? std::nullopt : parse_whole<std::int64_t>(whole.substr(0, slash));
  const auto n = slash == std::string::npos ? std::nullopt : parse_whole<std::int64_t>(whole.substr(slash + 1));
  if (!k || !n || *k < 1 || *k > *n) {
    throw CLI::ValidationError("--part", "takes K/N, share K of N, with 1 <= K <= N: not \"" + text + "\"");
  }
  part.part = *k;
  part.parts = *n;
}

}  // namespace

// Declared after every option they depend on: CLI11 runs the callbacks of the options
// given in the order they were declared, so the others are set when these check them.
void add_part_options(CLI::App& app, BatchOptions& options) {
  app.add_option_function<std::string>(
         "--part",
         [&options](const std::string& text) {
           parse_part(text, options.part);
           if (options.summary.reuse) throw CLI::ValidationError("--part", "--reuse places nothing");
           if (options.summary.exact_only) throw CLI::ValidationError("--part", "--exact-only places nothing");
           // Only the part count matters here: --part 1/1 is the whole run and passes with the
           // classic method and with summaries.
           if (options.part.parts > 1 && options.method == Method::classic) {
             throw CLI::ValidationError("--part",
                                        "the classic method is one generator stream from the first iteration to the "
                                        "last, so a part could only replay every part before it: use -m fast");
           }
           if (options.part.parts > 1 && options.summary.wanted()) {
             throw CLI::ValidationError("--part",
                                        "a part holds only a share of the run: summarise the parts together with "
                                        "--reuse once all are written");
           }
         },
         "Only share K of N of the run, in whole chunks of 64 iterations; part 1 writes the header, so the parts "
         "joined in order by cat are the whole run's file")
      ->type_name("K/N");
  app.add_flag_function(
      "--resume",
      [&options](std::int64_t) {
        options.part.resume = true;
        if (options.summary.reuse) throw CLI::ValidationError("--resume", "--reuse places nothing");
        if (options.summary.exact_only) throw CLI::ValidationError("--resume", "--exact-only places nothing");
        // A clock seed would differ from the one the file's rows were made with, so it must be
        // typed.
        if (!options.seed) {
          throw CLI::ValidationError("--resume", "needs --seed: the seed the rows in the file were made with");
        }
        // Standard output leaves no file to read back and continue from its last whole chunk.
        if (options.results_file == "-") {
          throw CLI::ValidationError("--resume", "continues a results file: RESULTSFILE cannot be -");
        }
      },
      "Continue RESULTSFILE, left by a stopped run of the same command, from its last whole chunk (a missing or "
      "empty file starts afresh)");
}

}  // namespace richnull::batch
