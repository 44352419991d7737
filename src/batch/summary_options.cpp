#include "batch/summary_options.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "batch/whole_number.h"
#include "data/run_error.h"
#include "results/richness_files.h"
#include "summary/exact_summary.h"
#include "summary/exact_tables.h"
#include "summary/expected_richness.h"
#include "summary/richness_support.h"
#include "summary/summary_table.h"
#include "summary/svg_plot.h"

namespace richnull::batch {

namespace {

// The plot is SVG, and a name that says otherwise would mislead whoever opens it. Made
// when the options are declared: a static validator could throw before main.
CLI::Validator svg_name() {
  return {[](const std::string& name) {
            constexpr std::string_view suffix = ".svg";
            const bool svg =
                name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
            return svg || name == "-" ? std::string()
                                      : "\"" + name + "\" does not end in .svg; the plot is an SVG picture";
          },
          "", "svg_name"};
}

// The curve's sizes: at least its two ends, and few enough for one exact pass.
constexpr std::int64_t min_curve_points = 2;
constexpr std::int64_t max_curve_points = 100000;

std::int64_t parse_curve_points(const std::string& text) {
  const auto points = parse_whole<std::int64_t>(text);
  if (!points || *points < min_curve_points || *points > max_curve_points) {
    throw CLI::ValidationError("--curve-points", "takes a whole number from " + std::to_string(min_curve_points) +
                                                     " to " + std::to_string(max_curve_points) + ": not \"" + text +
                                                     "\"");
  }
  return *points;
}

// The summary, the observed richness and the plot.
void add_output_options(CLI::App& app, SummaryOptions& options) {
  app.add_option("--summary", options.summary_file,
                 "Tab-separated summary of every column against its exact expectation; - for standard output")
      ->type_name("FILE");
  app.add_option("--observed", options.observed_file,
                 "Observed richness, a results file with one row, for the summary and the plot")
      ->type_name("FILE");
  app.add_option("--plot", options.plot_file, "SVG picture of the null distributions and the exact expectation by size")
      ->type_name("FILE.svg")
      ->check(svg_name());
}

// Summarising results files that are already there.
void add_reuse_options(CLI::App& app, SummaryOptions& options) {
  app.add_flag("--reuse", options.reuse,
               "Summarise RESULTSFILE, an existing results file of this data file, instead of placing anew");
  app.add_option("MORE_RESULTS", options.more_results_files,
                 "With --reuse: results files that continue RESULTSFILE, without a header, as the parts of a run "
                 "made with --part; all are read as one file");
}

// The exact distribution: left out, alone, or written out whole and as a curve.
void add_exact_options(CLI::App& app, SummaryOptions& options) {
  app.add_flag("--no-exact", options.no_exact, "Leave the exact distribution's columns out of the summary");
  app.add_flag("--exact-only", options.exact_only,
               "No placements: the summary and the plot from the exact distribution alone; RESULTSFILE is left out");
  app.add_option("--pmf", options.pmf_file,
                 "The exact distribution of every column as a long tab-separated table; - for standard output")
      ->type_name("FILE");
  app.add_option("--curve", options.curve_file,
                 "The exact mean, sd and quantiles of richness over a grid of sizes; - for standard output")
      ->type_name("FILE");
  app.add_option_function<std::string>(
         "--curve-points", [&options](const std::string& text) { options.curve_points = parse_curve_points(text); },
         "Sizes spread from 0 to all individuals on the curve")
      ->type_name("K")
      ->default_str(std::to_string(options.curve_points));
}

// RESULTSFILE: refused by --exact-only (the table options check that it is there
// otherwise), and not standard output when the summary reads it back.
void check_results_file(const SummaryOptions& options, const std::string& results_file) {
  if (options.exact_only) {
    if (!results_file.empty()) {
      throw CLI::ValidationError("RESULTSFILE", "--exact-only makes no placements and reads none: leave it out");
    }
    if (options.reuse) throw CLI::ValidationError("--exact-only", "cannot be given with --reuse");
    if (!options.wanted() && !options.exact_tables_wanted()) {
      throw CLI::ValidationError("--exact-only", "needs --summary, --plot, --pmf or --curve");
    }
  }
  if (options.reads_results() && results_file == "-") {
    throw CLI::ValidationError("RESULTSFILE",
                               "--summary and --plot read the results file back: it cannot be - for standard output");
  }
}

// The outputs, one at most on standard output, and the options that only serve them.
void check_outputs(const SummaryOptions& options, const std::string& results_file) {
  if (options.no_exact && (options.exact_only || options.exact_tables_wanted())) {
    throw CLI::ValidationError("--no-exact", "cannot be given with --exact-only, --pmf or --curve");
  }
  if (options.summary_file == "-" && options.plot_file == "-") {
    throw CLI::ValidationError("--plot", "the summary goes to standard output already");
  }
  // The results too, when they are not read back.
  const int to_standard_output = (results_file == "-") + (options.summary_file == "-") + (options.plot_file == "-") +
                                 (options.pmf_file == "-") + (options.curve_file == "-");
  if (to_standard_output > 1) {
    throw CLI::ValidationError("--pmf, --curve", "only one output can go to standard output");
  }
  if (!options.observed_file.empty() && !options.wanted()) {
    throw CLI::ValidationError("--observed", "needs --summary or --plot");
  }
  if (options.reuse && !options.wanted()) throw CLI::ValidationError("--reuse", "needs --summary or --plot");
  if (!options.more_results_files.empty() && !options.reuse) {
    throw CLI::ValidationError("MORE_RESULTS", "only --reuse reads more than one results file");
  }
}

}  // namespace

void add_summary_options(CLI::App& app, SummaryOptions& options, const std::string& results_file) {
  add_output_options(app, options);
  add_reuse_options(app, options);
  add_exact_options(app, options);
  // The checks that tie options together, once the whole command line is known.
  app.callback([&options, &results_file] {
    check_results_file(options, results_file);
    check_outputs(options, results_file);
  });
}

namespace {

bool curve_wanted(const SummaryOptions& options) { return !options.curve_file.empty() || !options.plot_file.empty(); }

// The sizes of the curve, where the curve or the plot's band asks for it. The columns'
// whole distributions serve it at their sizes; elsewhere it takes their middles only.
std::vector<std::int64_t> curve_sizes(const SummaryOptions& options, const std::vector<RichnessColumn>& columns,
                                      std::int64_t total) {
  if (!curve_wanted(options)) return {};
  return summary::curve_sizes(columns, total, options.curve_points);
}

// RESULTSFILE and the parts that continue it, read as one.
std::vector<std::string> results_files(const SummaryOptions& options, const std::string& results_file) {
  std::vector<std::string> files{results_file};
  files.insert(files.end(), options.more_results_files.begin(), options.more_results_files.end());
  return files;
}

bool exact_wanted(const SummaryOptions& options) {
  return options.exact_only || options.exact_tables_wanted() || (options.wanted() && !options.no_exact);
}

// Above this the exact distribution's cost is said before the placements.
constexpr double noted_exact_seconds = 10.0;

// "40 s", "3 min", "2 h 5 min": a rough time at the precision it deserves.
std::string duration_text(double seconds) {
  const auto minutes = std::llround(seconds / 60.0);
  if (seconds < 90.0) return std::to_string(std::llround(seconds)) + " s";
  if (minutes < 120) return std::to_string(minutes) + " min";
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

}  // namespace

std::vector<std::int32_t> observed_richness(const SummaryOptions& options, const DataSet& data,
                                            const std::vector<RichnessColumn>& columns,
                                            const std::vector<std::int32_t>& from_table) {
  if (options.observed_file.empty()) {
    summary::check_observed_support(data.abund, columns, from_table, "the table");
    return from_table;
  }
  const summary::ExpectedRichness exact(data.abund);
  std::vector<std::int32_t> observed = read_observed_file(options.observed_file, columns, exact.species());
  summary::check_observed_support(data.abund, columns, observed, "observed file \"" + options.observed_file + '"');
  return observed;
}

std::string exact_cost_note(const SummaryOptions& options, const DataSet& data,
                            const std::vector<RichnessColumn>& columns, int threads) {
  if (!exact_wanted(options)) return {};
  const std::vector<std::int64_t> curve = curve_sizes(options, columns, data.totind);
  const std::vector<std::int64_t> sizes = column_sizes(columns);
  summary::ExactCost cost = summary::exact_cost(data.abund, sizes);
  cost.seconds += summary::curve_seconds(data.abund, curve);
  // The pass runs on one thread; the tilted sizes share the threads out.
  const double seconds =
      cost.by_pass ? cost.seconds
                   : cost.seconds / std::max(std::min<double>(threads, static_cast<double>(sizes.size())), 1.0);
  if (seconds <= noted_exact_seconds) return {};
  return "note: the exact distribution of " + std::to_string(sizes.size()) + " sizes will take about " +
         duration_text(seconds) + " on " + std::to_string(cost.by_pass ? 1 : threads) +
         (cost.by_pass || threads == 1 ? " thread" : " threads") + " (--no-exact leaves it out)";
}

std::uint64_t write_summary(const SummaryOptions& options, const std::string& results_file, const DataSet& data,
                            const std::vector<RichnessColumn>& columns, const std::vector<std::int32_t>& observed,
                            int threads, std::ostream& out, const summary::ExactProgress& progress) {
  summary::ExpectedRichness exact(data.abund);
  // Every input is read, and checked, before the exact pass and before any output.
  std::optional<ResultsTally> tally;
  if (options.reads_results()) {
    tally = read_results_files(results_files(options, results_file), columns, exact.species());
  }
  const std::vector<std::int32_t>* given = observed.empty() ? nullptr : &observed;

  std::optional<summary::RichnessDistributions> dists;
  const std::vector<std::int64_t> curve_at = curve_sizes(options, columns, exact.individuals());
  if (!options.no_exact) {
    dists = summary::exact_distributions(data.abund, column_sizes(columns), progress, threads);
  }
  if (!options.pmf_file.empty()) {
    write_output(options.pmf_file, "pmf", out,
                 [&](std::ostream& file) { summary::write_pmf_table(file, columns, *dists); });
  }
  const std::vector<summary::CurvePoint> curve =
      dists ? summary::null_curve(data.abund, *dists, curve_at, threads) : std::vector<summary::CurvePoint>{};
  if (!options.curve_file.empty()) {
    write_output(options.curve_file, "curve", out,
                 [&](std::ostream& file) { summary::write_curve_table(file, curve); });
  }
  if (!options.wanted()) return 0;
  std::vector<summary::SummaryLine> lines;
  if (tally) {
    lines = summary::summarize(columns, *tally, exact, given, threads);
    if (dists) summary::add_exact_fits(lines, *dists);
  } else {
    // --exact-only, which refuses --no-exact: the distributions are there.
    lines = summary::summarize_exact(columns, *dists, exact, given, threads);
  }
  if (!options.summary_file.empty()) {
    write_output(options.summary_file, "summary", out,
                 [&](std::ostream& file) { summary::write_summary_table(file, lines); });
  }
  if (!options.plot_file.empty()) {
    write_output(options.plot_file, "plot", out,
                 [&](std::ostream& file) { summary::write_plot(file, lines, exact, curve); });
  }
  return tally ? tally->rows() : 0;
}

}  // namespace richnull::batch
