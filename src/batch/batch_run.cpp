#include "batch/batch_run.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/file_identity.h"
#include "batch/help_format.h"
#include "batch/input_data.h"
#include "batch/options.h"
#include "batch/output_locks.h"
#include "batch/placement_writing.h"
#include "batch/progress_bar.h"
#include "batch/run_checks.h"
#include "batch/run_files.h"
#include "batch/stop_signals.h"
#include "batch/usage_hint.h"
#include "data/run_error.h"
#include "results/columns_key.h"
#include "results/file_writing.h"
#include "results/results_layout.h"
#include "results/results_output.h"
#include "results/richness_columns.h"
#include "results/run_record.h"
#include "sampling/fast_plan.h"
#include "sampling/methods.h"
#include "sampling/parts.h"

#ifndef RICHNULL_VERSION
#define RICHNULL_VERSION "unknown"
#endif

namespace richnull::batch {

namespace {

using Problem = RunError::Problem;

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

// The memory budget: --memory, or a quarter of the memory.
std::int64_t memory_budget(const BatchOptions& options, const BatchConsole& console) {
  return options.memory > 0 ? options.memory : default_memory_budget(console.memory);
}

// The fast method's strategy and threads within the memory budget. A strategy the budget
// refused and threads it lowered are said on standard error.
sampling::FastPlan plan_fast(const BatchOptions& options, const BatchConsole& console, const DataSet& data) {
  const bool given = options.memory > 0;
  const std::int64_t budget = memory_budget(options, console);
  const sampling::FastPlan plan = sampling::plan_fast_run(data, budget, options.threads);
  const std::string note = sampling::plan_note(plan, budget);
  if (!note.empty()) console.err << note << '\n' << std::flush;
  report_threads(options.threads, plan.threads,
                 given ? "as many as --memory holds" : "as many as a quarter of the memory holds", console.err);
  return plan;
}

// The record of the run, for the file beside its results.
RunRecord run_record(const BatchOptions& options, const Seed& seed, std::optional<sampling::Strategy> strategy,
                     std::int64_t memory, const std::string& digest) {
  RunRecord record;
  record.version = RICHNULL_VERSION;
  const bool classic = options.method == Method::classic;
  record.method = classic ? "classic" : "fast";
  record.strategy = classic ? "classic" : strategy == sampling::Strategy::permutation ? "permutation" : "sequential";
  record.seed = classic ? std::to_string(seed.classic) : std::to_string(seed.fast);
  record.iterations = options.iterations;
  record.part = options.part.part;
  record.parts = options.part.parts;
  const sampling::IterationRange range = sampling::part_range(options.iterations, record.part, record.parts);
  record.first = range.first;
  record.end = range.end;
  record.memory = classic ? 0 : memory;
  record.data = digest;
  return record;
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
  // Between steps, a signal stops the exact distribution; the bar only when shown.
  const summary::ExactProgress hear = [&](std::int64_t done, std::int64_t total, const char* unit) {
    stop_if_signalled();
    if (!show_progress) return;
    if (!progress) progress.emplace(console.err, total, unit, console.err_is_terminal);
    steps = total;
    progress->update(done, console.seconds() - start);
  };
  const std::uint64_t rows =
      write_summary(options.summary, options.results_file, data, columns, observed, options.threads, console.out, hear);
  if (progress) progress->finish(steps, console.seconds() - start);
  return rows;
}

// An observed file of SAMPLE_i columns only cannot be checked against a table whose
// samples the data set holds in another order, as --write-data's observed file does.
void note_unnamed_observed(const std::string& observed_file, const TableData& input, std::ostream& err) {
  if (observed_file.empty() || input.results_order.empty()) return;
  if (results_layout(observed_file) != ResultsLayout::plain) return;
  err << "note: observed file \"" << observed_file << "\" is read in the table's order of the samples, the "
      << "results' order; the observed file that --write-data writes follows its data file's order instead\n"
      << std::flush;
}

// The run after the command line: data file or table, the plain data file it makes,
// results file, placements, summary. The outputs are locked, in locks, once the input is
// read, and signals caught from then on. Returns the exit status of a run that ends
// without an error.
int run(const BatchOptions& given, const Seed& seed, const BatchConsole& console, std::optional<OutputLocks>& locks) {
  const TableData input = read_input(given, console.err);
  const DataSet& data = input.data;
  const StopSignals catching;
  locks.emplace(side_outputs(given));
  if (!given.table.write_data.empty()) write_data_files(given.table.write_data, input, console.err);
  if (given.results_file.empty() && !given.summary.exact_only) return status_ok;
  BatchOptions options = given;
  options.threads = usable_threads(given.threads, console, console.err);
  // The results' columns: a table's samples in its order, then the groups.
  const std::vector<RichnessColumn> columns =
      in_sample_order(named_columns(data, input.sample_names, input.group_names), input.results_order);
  // Held, and locked, until the summary has read it back.
  ResultsOutput output(options.results_file);
  const SummaryOptions& summary = options.summary;
  const std::vector<std::int32_t> observed =
      observed_richness(summary, data, columns, in_sample_order(input.observed, input.results_order));
  if (!options.quiet) {
    note_unnamed_observed(summary.observed_file, input, console.err);
    const std::string note = exact_cost_note(summary, data, columns, options.threads);
    if (!note.empty()) console.err << note << '\n' << std::flush;
  }
  const std::string digest = data_digest(data, columns);
  if (summary.reuse) {
    std::vector<std::string> files{options.results_file};
    files.insert(files.end(), summary.more_results_files.begin(), summary.more_results_files.end());
    check_reused_records(files, digest, options.quiet ? nullptr : &console.err);
    check_columns_keys(files, columns, data);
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
    const RunRecord record = run_record(options, seed, strategy, memory_budget(options, console), digest);
    const PlacedColumns placed{data, columns, input.results_order};
    if (const int signal = write_placements(options, seed, strategy, record, console, placed, output)) {
      console.err << not_written_line(locks->not_written()) << std::flush;
      return status_signal + signal;
    }
  }
  if (summary.wanted() || summary.exact_tables_wanted()) {
    const std::uint64_t rows = write_summary_showing_progress(options, columns, observed, data, console);
    if (summary.reuse) warn_row_count(console.err, options, rows);
  }
  return status_ok;
}

// A message as the terminal shows it: control bytes (other than the line breaks between
// its lines) written as \xHH, so that a name with an escape sequence in the user's files
// cannot recolour, move or clear the terminal.
std::string escaped_controls(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7f) {
      constexpr std::string_view digits = "0123456789abcdef";
      shown.append("\\x").push_back(digits[byte >> 4U]);
      shown.push_back(digits[byte & 0x0fU]);
    } else {
      shown.push_back(c);
    }
  }
  return shown;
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
  app.formatter(std::make_shared<WrappedHelp>());
  app.footer("The whole manual, with examples: man richnull-batch");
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

  // Whether the outputs not written are worth naming: after a failure to write one, or a
  // signal, the user needs to know which files are not this run's.
  std::optional<OutputLocks> locks;
  const auto report_not_written = [&] {
    if (locks) console.err << not_written_line(locks->not_written()) << std::flush;
  };
  try {
    refuse_shared_files(input_files(options), output_files(options));
    report_seed(options, seed, console.err);
    return run(options, seed, console, locks);
  } catch (const RunError& error) {
    console.err << escaped_controls(error.what()) << '\n' << std::flush;
    if (error.problem() == RunError::Problem::same_file) return status_usage;
    if (error.problem() == RunError::Problem::output_file) report_not_written();
  } catch (const Stopped& stopped) {
    console.err << "stopped by " << signal_name(stopped.signal) << '\n' << std::flush;
    report_not_written();
    return status_signal + stopped.signal;
  } catch (const std::bad_alloc&) {
    console.err << out_of_memory().what() << '\n' << std::flush;
  }
  return status_failed;
}

}  // namespace richnull::batch
