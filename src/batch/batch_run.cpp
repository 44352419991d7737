#include "batch/batch_run.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "batch/file_identity.h"
#include "batch/options.h"
#include "batch/placement_writing.h"
#include "batch/progress_bar.h"
#include "batch/usage_hint.h"
#include "data/reader.h"
#include "data/run_error.h"
#include "results/results_output.h"
#include "sampling/methods.h"

#ifndef RICHNULL_VERSION
#define RICHNULL_VERSION "unknown"
#endif

namespace richnull::batch {

namespace {

// Swallows the data file report of a quiet run.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

// The data file, with its report on standard error unless the run is quiet: standard
// output may be the results.
DataSet read_data_set(const BatchOptions& options, std::ostream& err) {
  NullBuffer nothing;
  std::ostream silent(&nothing);
  return read_data(options.data_file, options.quiet ? silent : err, Diagnosis::precise);
}

// The files the run reads and the files it writes, by role, for refuse_shared_files().
std::vector<RoleFile> input_files(const BatchOptions& options) {
  std::vector<RoleFile> files{{"data file", options.data_file}};
  if (options.summary.reuse) files.push_back({"results file", options.results_file});
  for (const std::string& part : options.summary.more_results_files) files.push_back({"results file", part});
  if (!options.summary.observed_file.empty()) files.push_back({"observed file", options.summary.observed_file});
  return files;
}

std::vector<RoleFile> output_files(const BatchOptions& options) {
  std::vector<RoleFile> files;
  const SummaryOptions& summary = options.summary;
  if (!summary.reuse && !summary.exact_only) files.push_back({"results file", options.results_file});
  if (!summary.summary_file.empty()) files.push_back({"summary file", summary.summary_file});
  if (!summary.plot_file.empty()) files.push_back({"plot file", summary.plot_file});
  if (!summary.pmf_file.empty()) files.push_back({"pmf file", summary.pmf_file});
  if (!summary.curve_file.empty()) files.push_back({"curve file", summary.curve_file});
  return files;
}

// The seed line that repeats the run; a run that reuses its results, or makes no
// placements, draws nothing.
void report_seed(const BatchOptions& options, const Seed& seed, std::ostream& err) {
  if (options.summary.reuse || options.summary.exact_only) return;
  if (options.method == Method::classic) {
    err << "seed: " << seed.classic << '\n' << std::flush;
  } else {
    err << "seed: " << seed.fast << '\n' << std::flush;
  }
}

// The threads a run uses: no more than the cores, nor than the workers whose tables fit in
// a quarter of the memory; a lowered -j is said on standard error.
int usable_threads(int requested, const BatchConsole& console, std::size_t worker_bytes, std::ostream& err) {
  const int cores = std::max(console.cores, 1);
  int threads = std::min(requested, cores);
  std::string reason = "one per core";
  const std::uint64_t budget = console.memory / 4;
  if (budget > 0 && worker_bytes > 0 && static_cast<std::uint64_t>(threads) * worker_bytes > budget) {
    threads = static_cast<int>(std::max<std::uint64_t>(budget / worker_bytes, 1));
    reason = "as many as a quarter of the memory holds";
  }
  if (threads < requested) {
    err << "-j " << requested << ": " << threads << (threads == 1 ? " thread, " : " threads, ") << reason << '\n'
        << std::flush;
  }
  return threads;
}

// --reuse reads what it is given; a row count other than the run's -n is worth a word.
void warn_row_count(std::ostream& err, const BatchOptions& options, std::uint64_t rows) {
  if (rows == static_cast<std::uint64_t>(options.iterations)) return;
  const bool several = !options.summary.more_results_files.empty();
  err << "warning: " << (several ? "the results files hold " : "results file \"" + options.results_file + "\" holds ")
      << rows << " rows, not the " << options.iterations << " of -n " << options.iterations << '\n'
      << std::flush;
}

// The summary, with the exact pass's progress bar, like the placements', only on a
// terminal; returns the rows read back.
std::uint64_t write_summary_showing_progress(const BatchOptions& options, const DataSet& data,
                                             const BatchConsole& console) {
  const bool show_progress = console.err_is_terminal && !options.quiet && console.seconds;
  std::optional<ProgressBar> progress;
  const double start = show_progress ? console.seconds() : 0.0;
  std::int64_t species = 0;
  const summary::PassProgress hear = [&](std::int64_t done, std::int64_t total) {
    if (!progress) progress.emplace(console.err, total, "species");
    species = total;
    progress->update(done, console.seconds() - start);
  };
  const std::uint64_t rows = write_summary(options.summary, options.results_file, data, options.threads, console.out,
                                           show_progress ? hear : summary::PassProgress{});
  if (progress) progress->finish(species, console.seconds() - start);
  return rows;
}

// The run after the command line: data file, results file, placements, summary. Returns
// the exit status of a run that ends without an error.
int run(const BatchOptions& given, const Seed& seed, const BatchConsole& console) {
  const DataSet data = read_data_set(given, console.err);
  BatchOptions options = given;
  options.threads = usable_threads(given.threads, console, sampling::fast_worker_bytes(data), console.err);
  // Held, and locked, until the summary has read it back.
  ResultsOutput output(options.results_file);
  const SummaryOptions& summary = options.summary;
  if (!summary.reuse && !summary.exact_only) {
    if (const int signal = write_placements(options, seed, console, data, output)) return status_signal + signal;
  }
  if (summary.wanted() || summary.exact_tables_wanted()) {
    const std::uint64_t rows = write_summary_showing_progress(options, data, console);
    if (summary.reuse) warn_row_count(console.err, options, rows);
  }
  return status_ok;
}

// Words the command line had no place for: an unknown option is named with the nearest
// one, other words as CLI11 names them.
void report_unknown(const CLI::App& app, const CLI::ExtrasError& error, std::ostream& err) {
  for (const std::string& word : app.remaining()) {
    if (word.size() < 2 || word[0] != '-') continue;
    err << "unknown option \"" << word << '"';
    const std::string nearest = nearest_option(app, word);
    if (!nearest.empty()) err << "; did you mean " << nearest << '?';
    err << "\nRun with --help for more information.\n" << std::flush;
    return;
  }
  err << error.what() << "\nRun with --help for more information.\n" << std::flush;
}

}  // namespace

int run_batch(int argc, const char* const* argv, const BatchConsole& console) {
  CLI::App app{
      "Random placements of the individuals of a species-abundance data set over its samples, "
      "with the species richness of every sample and group, for scripted and repeatable runs.",
      "richnull-batch"};
  app.set_version_flag("-V,--version", "richnull-batch " RICHNULL_VERSION);
  BatchOptions options;
  options.threads = std::clamp(console.cores, 1, max_threads);
  add_batch_options(app, options);

  Seed seed;
  try {
    app.parse(argc, argv);
    seed = choose_seed(options, console.clock.time, console.clock.millitm);
  } catch (const CLI::ExtrasError& e) {
    report_unknown(app, e, console.err);
    return status_usage;
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e, console.out, console.err);
    return status == 0 ? status_ok : status_usage;
  }

  try {
    refuse_shared_files(input_files(options), output_files(options));
    report_seed(options, seed, console.err);
    return run(options, seed, console);
  } catch (const RunError& error) {
    console.err << error.what() << '\n' << std::flush;
    if (error.problem() == RunError::Problem::same_file) return status_usage;
  } catch (const std::bad_alloc&) {
    console.err << out_of_memory().what() << '\n' << std::flush;
  }
  return status_failed;
}

}  // namespace richnull::batch
