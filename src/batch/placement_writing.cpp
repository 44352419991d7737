#include "batch/placement_writing.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "batch/progress_bar.h"
#include "batch/resume.h"
#include "batch/run_checks.h"
#include "batch/stop_signals.h"
#include "batch/whole_output.h"
#include "data/run_error.h"
#include "results/columns_key.h"
#include "results/results.h"
#include "results/results_layout.h"
#include "sampling/methods.h"
#include "sampling/parts.h"

namespace richnull::batch {

namespace {

// Opens and locks the results file; one that another run holds is left as it is.
void open_results(ResultsOutput& output) {
  using Problem = RunError::Problem;
  switch (output.open()) {
    case ResultsOutput::Opened::ok:
      return;
    case ResultsOutput::Opened::cannot_open:
      throw RunError(Problem::output_file,
                     "couldn't open output file \"" + output.name() + "\": " + output.open_error().message());
    case ResultsOutput::Opened::held_elsewhere:
      throw RunError(Problem::output_file, "results file \"" + output.name() + "\" is in use: another run holds it");
  }
}

// The failed write's message: the file and the system's reason.
std::string write_failure(const ResultsOutput& output) {
  return "couldn't write output file \"" + output.name() + "\": " + output.write_error().message();
}

// Cuts the file to what it keeps and writes the header if it needs one.
void start_writing(ResultsOutput& output, const Continuation& from, std::string_view header) {
  if (!output.keep(from.kept_bytes) || (from.write_header && !output.write(header))) {
    throw RunError(RunError::Problem::output_file, write_failure(output));
  }
}

// A write that failed has left the file cut back to its last complete row.
RunError failed_write(const ResultsOutput& output, std::int64_t held) {
  std::string message = write_failure(output);
  if (output.is_file()) {
    message += "\nresults file \"" + output.name() + "\" holds " + std::to_string(std::max<std::int64_t>(held, 0)) +
               " iterations, cut back to its last complete row";
  }
  return {RunError::Problem::output_file, message};
}

// A .csv or .tsv results file names its columns by the names of the user's files, which
// must then differ: a group may not be named like a sample.
void check_distinct_names(const std::vector<std::string>& words, const std::string& results_file) {
  std::unordered_set<std::string> seen;
  for (const std::string& word : words) {
    if (seen.insert(word).second) continue;
    std::string message = "results file \"" + results_file + "\": the name \"";
    message.append(word).append(
        "\" is a sample's and a group's; the header of a .csv or .tsv results file needs different names: rename "
        "the group, or write a plain results file, whose key names the columns");
    throw RunError(RunError::Problem::output_file, message);
  }
}

// The header of the results file and the layout of its rows, by its name.
std::string results_header(const std::string& results_file, const DataSet& data,
                           const std::vector<RichnessColumn>& columns, RowFormat& format) {
  const ResultsLayout layout = results_file == "-" ? ResultsLayout::plain : results_layout(results_file);
  format = row_format(layout);
  std::string header;
  if (layout == ResultsLayout::plain) {
    format_header(header, data.actsites, data.groups);
  } else {
    const std::vector<std::string> words = header_words(columns, true);
    check_distinct_names(words, results_file);
    format_named_header(header, words, format);
  }
  return header;
}

// The key beside a plain results file of a table; none for standard output, and none
// beside a device or a pipe, where it would be a stray file.
void write_results_key(const ResultsOutput& output, const DataSet& data, const std::vector<RichnessColumn>& columns,
                       std::ostream& err) {
  const std::string& results_file = output.name();
  if (results_file == "-" || results_layout(results_file) != ResultsLayout::plain) return;
  if (columns.empty() || columns.front().label.empty()) return;
  if (!output.is_file()) {
    err << "note: no columns key beside \"" << results_file << "\", which is not a regular file\n" << std::flush;
    return;
  }
  write_output(columns_key_name(results_file), "columns key", err,
               [&](std::ostream& file) { write_columns_key(file, columns, data); });
}

// The run record beside a regular results file, once the file is the run's: emptied and
// begun, or checked.
void write_record(const ResultsOutput& output, const RunRecord& record, std::ostream& err) {
  if (!output.is_file()) return;
  write_output(run_record_name(output.name()), "run record", err,
               [&](std::ostream& file) { write_run_record(file, record); });
}

std::string seed_text(const BatchOptions& options, const Seed& seed) {
  return options.method == Method::classic ? std::to_string(seed.classic) : std::to_string(seed.fast);
}

// Where a resumed run takes the file up, once its rows have been checked.
void report_resumed(std::ostream& err, const std::string& name, const Continuation& from, std::int64_t total) {
  const auto checked = static_cast<std::int64_t>(std::count(from.check.begin(), from.check.end(), '\n'));
  const std::int64_t kept = from.check_is_beginning ? checked : from.kept_rows;
  if (kept == total) {
    err << "results file \"" << name << "\" already holds the " << total << " iterations of this run\n" << std::flush;
  } else {
    err << "resuming at " << kept + 1 << " of " << total << ": results file \"" << name << "\" holds " << kept
        << (kept == 1 ? " iteration" : " iterations") << " of this run\n"
        << std::flush;
  }
}

// The first rows a resumed run makes: compared with the file's, and once they are the
// same, the file cut to what it keeps and its record written; a file shorter than a
// chunk gets the rows too. Throws RunError for a file of another run; false when a write
// failed.
bool begin_continued(ResultsOutput& output, const Continuation& from, std::string_view rows, std::string_view header,
                     const RunRecord& record, const BatchOptions& options, const Seed& seed, std::ostream& err) {
  const bool matches = from.check_is_beginning ? rows.substr(0, from.check.size()) == from.check : rows == from.check;
  if (!matches) {
    throw RunError(RunError::Problem::input_file,
                   "results file \"" + output.name() +
                       "\" is not continued: its last rows are not those of this data file at seed " +
                       seed_text(options, seed) + " (another seed, method, -n or --part?)");
  }
  start_writing(output, from, header);
  write_record(output, record, err);
  if (!options.quiet) report_resumed(err, output.name(), from, record.end - record.first);
  return !from.check_is_beginning || output.write(rows);
}

// What a run that a signal stopped leaves, and how to finish it.
void report_stop(std::ostream& err, int signal, const BatchOptions& options, const Seed& seed, std::int64_t held,
                 std::int64_t total) {
  err << "stopped by " << signal_name(signal) << ": ";
  if (options.results_file == "-") {
    err << held << " of " << total << " iterations written\n" << std::flush;
  } else {
    err << "results file \"" << options.results_file << "\" holds " << held << " of its " << total
        << " iterations; --resume with seed " << seed_text(options, seed) << " continues it\n"
        << std::flush;
  }
}

}  // namespace

int write_placements(const BatchOptions& options, const Seed& seed, std::optional<sampling::Strategy> strategy,
                     const RunRecord& record, const BatchConsole& console, const PlacedColumns& placed,
                     ResultsOutput& output) {
  using Problem = RunError::Problem;
  const DataSet& data = placed.data;
  const std::vector<RichnessColumn>& columns = placed.columns;
  const PartOptions& part = options.part;
  const sampling::IterationRange range = sampling::part_range(options.iterations, part.part, part.parts);
  RowFormat format;
  std::string header = results_header(options.results_file, data, columns, format);
  format.sample_order = placed.sample_order;
  if (part.part != 1) header.clear();
  Continuation from = fresh_start(range, header);
  if (part.resume) {
    open_results(output);
    if (!output.is_file()) {
      throw RunError(Problem::output_file, "--resume continues a results file: \"" + output.name() + "\" is none");
    }
    check_resumed_record(options.results_file, record, options.quiet ? nullptr : &console.err);
    from = continue_file(options.results_file, header, range);
  }

  const bool show_progress = !options.quiet && console.seconds;
  ProgressBar progress(console.err, from.run.size(), "iterations", console.err_is_terminal);
  const double start = show_progress ? console.seconds() : 0.0;
  bool checked = from.check.empty();
  bool written = true;
  std::int64_t done_so_far = 0;
  sampling::RowSink sink;
  // A new file is opened and emptied only now, when the run can no longer fail for want
  // of memory or threads.
  sink.ready = [&] {
    if (!part.resume) open_results(output);
    write_results_key(output, data, columns, console.err);
    if (checked) {
      start_writing(output, from, header);
      write_record(output, record, console.err);
    }
  };
  sink.take = [&](std::string_view rows, std::int64_t done) {
    if (!checked) {
      checked = true;
      if (!begin_continued(output, from, rows, header, record, options, seed, console.err)) {
        written = false;
        return false;
      }
    } else if (!output.write(rows)) {
      written = false;
      return false;
    }
    done_so_far = done;
    if (show_progress) progress.update(done, console.seconds() - start);
    return StopSignals::received() == 0;
  };
  const sampling::RunRequest request{.method = options.method,
                                     .seed = seed,
                                     .range = from.run,
                                     .threads = options.threads,
                                     .format = format,
                                     .strategy = strategy};
  sampling::run_placements(data, request, sink);
  if (show_progress) progress.finish(done_so_far, console.seconds() - start);

  const std::int64_t held = from.kept_rows + output.lines_written() - (from.write_header ? 1 : 0);
  if (!written) throw failed_write(output, held);
  if (const int signal = StopSignals::received()) {
    report_stop(console.err, signal, options, seed, held, range.size());
    return signal;
  }
  return 0;
}

}  // namespace richnull::batch
