#include "batch/batch_run.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "batch/file_identity.h"
#include "batch/input_data.h"
#include "batch/options.h"
#include "batch/placement_writing.h"
#include "batch/progress_bar.h"
#include "batch/usage_hint.h"
#include "data/run_error.h"
#include "results/columns_key.h"
#include "results/results_layout.h"
#include "results/results_output.h"
#include "results/richness_columns.h"
#include "sampling/fast_plan.h"
#include "sampling/methods.h"
#include "tables/data_format.h"

#ifndef RICHNULL_VERSION
#define RICHNULL_VERSION "unknown"
#endif

namespace richnull::batch {

namespace {

using Problem = RunError::Problem;

// The files the run reads and the files it writes, by role, for refuse_shared_files().
std::vector<RoleFile> input_files(const BatchOptions& options) {
  std::vector<RoleFile> files{{"data file", options.data_file}};
  if (!options.table.groups_file.empty()) files.push_back({"groups file", options.table.groups_file});
  if (options.summary.reuse) files.push_back({"results file", options.results_file});
  for (const std::string& part : options.summary.more_results_files) files.push_back({"results file", part});
  if (!options.summary.observed_file.empty()) files.push_back({"observed file", options.summary.observed_file});
  return files;
}

// The files a table input writes besides the results: the key of a plain results file and
// the three files of --write-data.
void add_table_outputs(const BatchOptions& options, std::vector<RoleFile>& files) {
  if (!is_table(options.table.format)) return;
  const std::string& results = options.results_file;
  if (!options.summary.reuse && !results.empty() && results != "-" && results_layout(results) == ResultsLayout::plain) {
    files.push_back({"columns key file", columns_key_name(results)});
  }
  const std::string& data = options.table.write_data;
  if (data.empty()) return;
  files.push_back({"data file to write", data});
  files.push_back({"columns key file", columns_key_name(data)});
  files.push_back({"observed file to write", observed_name(data)});
}

std::vector<RoleFile> output_files(const BatchOptions& options) {
  std::vector<RoleFile> files;
  const SummaryOptions& summary = options.summary;
  if (!summary.reuse && !summary.exact_only && !options.results_file.empty()) {
    files.push_back({"results file", options.results_file});
  }
  add_table_outputs(options, files);
  if (!summary.summary_file.empty()) files.push_back({"summary file", summary.summary_file});
  if (!summary.plot_file.empty()) files.push_back({"plot file", summary.plot_file});
  if (!summary.pmf_file.empty()) files.push_back({"pmf file", summary.pmf_file});
  if (!summary.curve_file.empty()) files.push_back({"curve file", summary.curve_file});
  return files;
}

// The seed line that repeats the run; a run that reuses its results, makes no
// placements, or writes only --write-data, draws nothing.
void report_seed(const BatchOptions& options, const Seed& seed, std::ostream& err) {
  if (options.summary.reuse || options.summary.exact_only || options.results_file.empty()) return;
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

// --reuse reads what it is given; a row count other than the run's -n is worth a word.
void warn_row_count(std::ostream& err, const BatchOptions& options, std::uint64_t rows) {
  if (rows == static_cast<std::uint64_t>(options.iterations)) return;
  const bool several = !options.summary.more_results_files.empty();
  err << "warning: " << (several ? "the results files hold " : "results file \"" + options.results_file + "\" holds ")
      << rows << " rows, not the " << options.iterations << " of -n " << options.iterations << '\n'
      << std::flush;
}

// The summary, with the exact distribution's progress bar, like the placements'; returns
// the rows read back.
std::uint64_t write_summary_showing_progress(const BatchOptions& options, const std::vector<RichnessColumn>& columns,
                                             const std::vector<std::int32_t>& observed, const DataSet& data,
                                             const BatchConsole& console) {
  const bool show_progress = !options.quiet && console.seconds;
  std::optional<ProgressBar> progress;
  const double start = show_progress ? console.seconds() : 0.0;
  std::int64_t steps = 0;
  const summary::ExactProgress hear = [&](std::int64_t done, std::int64_t total, const char* unit) {
    if (!progress) progress.emplace(console.err, total, unit, console.err_is_terminal);
    steps = total;
    progress->update(done, console.seconds() - start);
  };
  const std::uint64_t rows =
      write_summary(options.summary, options.results_file, data, columns, observed, options.threads, console.out,
                    show_progress ? hear : summary::ExactProgress{});
  if (progress) progress->finish(steps, console.seconds() - start);
  return rows;
}

// The run after the command line: data file or table, the plain data file it makes,
// results file, placements, summary. Returns the exit status of a run that ends without
// an error.
int run(const BatchOptions& given, const Seed& seed, const BatchConsole& console) {
  const TableData input = read_input(given, console.err);
  const DataSet& data = input.data;
  if (!given.table.write_data.empty()) write_data_files(given.table.write_data, input, console.err);
  if (given.results_file.empty() && !given.summary.exact_only) return status_ok;
  BatchOptions options = given;
  options.threads = usable_threads(given.threads, console, console.err);
  const std::vector<RichnessColumn> columns = named_columns(data, input.sample_names, input.group_names);
  // Held, and locked, until the summary has read it back.
  ResultsOutput output(options.results_file);
  const SummaryOptions& summary = options.summary;
  const std::vector<std::int32_t> observed = observed_richness(summary, data, columns, input.observed);
  if (!options.quiet) {
    const std::string note = exact_cost_note(summary, data, columns, options.threads);
    if (!note.empty()) console.err << note << '\n' << std::flush;
  }
  if (!summary.reuse && !summary.exact_only) {
    std::optional<sampling::Strategy> strategy;
    if (options.method == Method::classic) {
      sampling::check_classic(data);
    } else {
      const sampling::FastPlan plan = plan_fast(options, console, data);
      options.threads = plan.threads;
      strategy = plan.strategy;
    }
    if (const int signal = write_placements(options, seed, strategy, console, data, columns, output)) {
      return status_signal + signal;
    }
  }
  if (summary.wanted() || summary.exact_tables_wanted()) {
    const std::uint64_t rows = write_summary_showing_progress(options, columns, observed, data, console);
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
