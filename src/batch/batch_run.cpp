#include "batch/batch_run.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "batch/file_identity.h"
#include "batch/options.h"
#include "batch/progress_bar.h"
#include "batch/usage_hint.h"
#include "data/reader.h"
#include "data/run_error.h"
#include "results/results.h"
#include "results/results_output.h"
#include "sampling/fast_plan.h"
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

// The data file within richnull-batch's limits, with its report on standard error unless
// the run is quiet: standard output may be the results.
DataSet read_data_set(const BatchOptions& options, std::ostream& err) {
  NullBuffer nothing;
  std::ostream silent(&nothing);
  return read_data(options.data_file, options.quiet ? silent : err, Diagnosis::precise);
}

// The results file: the header and the rows of every placement, with the progress bar on
// a terminal.
void write_placements(const BatchOptions& options, const Seed& seed, const BatchConsole& console, const DataSet& data,
                      const sampling::FastPlan& plan) {
  using Problem = RunError::Problem;
  ResultsOutput output(options.results_file);
  if (!output.is_open()) {
    throw RunError(Problem::output_file,
                   "couldn't open output file \"" + options.results_file + "\": " + output.open_error().message());
  }
  std::string header;
  format_header(header, data.actsites, data.groups);

  const bool show_progress = console.err_is_terminal && !options.quiet && console.seconds;
  ProgressBar progress(console.err, options.iterations);
  const double start = show_progress ? console.seconds() : 0.0;
  const sampling::RowSink sink = [&](std::string_view rows, std::int64_t done) {
    if (!output.write(rows)) return false;
    if (show_progress) progress.update(done, console.seconds() - start);
    return true;
  };

  bool written = output.write(header);
  if (written) {
    written = options.method == Method::classic
                  ? sampling::run_classic(data, seed.classic, options.iterations, sink)
                  : sampling::run_fast(data, plan.strategy, seed.fast, options.iterations, plan.threads, sink);
  }
  written = output.close() && written;
  if (show_progress) progress.finish(options.iterations, console.seconds() - start);
  if (!written) throw RunError(Problem::output_file, "couldn't write output file");
}

// The files the run reads and the files it writes, by role, for refuse_shared_files().
std::vector<RoleFile> input_files(const BatchOptions& options) {
  std::vector<RoleFile> files{{"data file", options.data_file}};
  if (options.summary.reuse) files.push_back({"results file", options.results_file});
  if (!options.summary.observed_file.empty()) files.push_back({"observed file", options.summary.observed_file});
  return files;
}

std::vector<RoleFile> output_files(const BatchOptions& options) {
  std::vector<RoleFile> files;
  if (!options.summary.reuse) files.push_back({"results file", options.results_file});
  if (!options.summary.summary_file.empty()) files.push_back({"summary file", options.summary.summary_file});
  if (!options.summary.plot_file.empty()) files.push_back({"plot file", options.summary.plot_file});
  return files;
}

// The seed line that repeats the run; a run that reuses its results draws nothing.
void report_seed(const BatchOptions& options, const Seed& seed, std::ostream& err) {
  if (options.summary.reuse) return;
  if (options.method == Method::classic) {
    err << "seed: " << seed.classic << '\n' << std::flush;
  } else {
    err << "seed: " << seed.fast << '\n' << std::flush;
  }
}

// A lowered -j, said on standard error.
void report_threads(int requested, int threads, const std::string& reason, std::ostream& err) {
  if (threads >= requested) return;
  err << "-j " << requested << ": " << threads << (threads == 1 ? " thread, " : " threads, ") << reason << '\n'
      << std::flush;
}

// The threads a run uses at most: no more than the cores.
int usable_threads(int requested, const BatchConsole& console, std::ostream& err) {
  const int threads = std::min(requested, std::max(console.cores, 1));
  report_threads(requested, threads, "one per core", err);
  return threads;
}

// The fast method's strategy and threads within the memory budget: --memory, or a quarter
// of the memory. A strategy the budget refused and threads it lowered are said on
// standard error.
sampling::FastPlan plan_fast(const BatchOptions& options, const BatchConsole& console, const DataSet& data) {
  const bool given = options.memory > 0;
  const std::int64_t budget = given ? options.memory : default_memory_budget(console.memory);
  const sampling::FastPlan plan = sampling::plan_fast_run(data, budget, options.threads);
  const std::string note = sampling::plan_note(plan, budget);
  if (!note.empty()) console.err << note << '\n' << std::flush;
  report_threads(options.threads, plan.threads,
                 given ? "as many as --memory holds" : "as many as a quarter of the memory holds", console.err);
  return plan;
}

// The run after the command line: data file, results file, placements, summary.
void run(const BatchOptions& given, const Seed& seed, const BatchConsole& console) {
  const DataSet data = read_data_set(given, console.err);
  BatchOptions options = given;
  options.threads = usable_threads(given.threads, console, console.err);
  if (!options.summary.reuse) {
    sampling::FastPlan plan;
    if (options.method == Method::classic) {
      sampling::check_classic(data);
    } else {
      plan = plan_fast(options, console, data);
    }
    write_placements(options, seed, console, data, plan);
  }
  if (options.summary.wanted()) {
    write_summary(options.summary, options.results_file, data, options.threads, console.out);
  }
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
    run(options, seed, console);
    return status_ok;
  } catch (const RunError& error) {
    console.err << error.what() << '\n' << std::flush;
    if (error.problem() == RunError::Problem::same_file) return status_usage;
  } catch (const std::bad_alloc&) {
    console.err << out_of_memory().what() << '\n' << std::flush;
  }
  return status_failed;
}

}  // namespace richnull::batch
