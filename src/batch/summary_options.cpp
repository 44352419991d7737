#include "batch/summary_options.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "data/run_error.h"
#include "results/richness_files.h"
#include "summary/expected_richness.h"
#include "summary/summary_table.h"
#include "summary/svg_plot.h"

namespace richnull::batch {

void write_output(const std::string& filename, const std::string& what, std::ostream& out,
                  const std::function<void(std::ostream&)>& write) {
  using Problem = RunError::Problem;
  if (filename == "-") {
    write(out);
    out.flush();
    if (!out) throw RunError(Problem::output_file, "cannot write the " + what + " to standard output");
    return;
  }
  std::ofstream file(filename);
  if (!file.is_open()) throw RunError(Problem::output_file, "cannot create " + what + " file \"" + filename + "\"");
  write(file);
  file.close();
  if (!file) throw RunError(Problem::output_file, "cannot write " + what + " file \"" + filename + "\"");
}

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

}  // namespace

void add_summary_options(CLI::App& app, SummaryOptions& options, const std::string& results_file) {
  app.add_option("--summary", options.summary_file,
                 "Tab-separated summary of every column against its exact expectation; - for standard output")
      ->type_name("FILE");
  app.add_option("--observed", options.observed_file,
                 "Observed richness, a results file with one row, for the summary and the plot")
      ->type_name("FILE");
  app.add_option("--plot", options.plot_file, "SVG picture of the null distributions and the exact expectation by size")
      ->type_name("FILE.svg")
      ->check(svg_name());
  app.add_flag("--reuse", options.reuse,
               "Summarise RESULTSFILE, an existing results file of this data file, instead of placing anew");
  app.add_option("MORE_RESULTS", options.more_results_files,
                 "With --reuse: results files that continue RESULTSFILE, without a header, as the parts of a run "
                 "made with --part; all are read as one file");
  // The checks that tie options together, once the whole command line is known.
  app.callback([&options, &results_file] {
    if (!options.observed_file.empty() && !options.wanted()) {
      throw CLI::ValidationError("--observed", "needs --summary or --plot");
    }
    if (options.reuse && !options.wanted()) throw CLI::ValidationError("--reuse", "needs --summary or --plot");
    if (!options.more_results_files.empty() && !options.reuse) {
      throw CLI::ValidationError("MORE_RESULTS", "only --reuse reads more than one results file");
    }
    if (options.wanted() && results_file == "-") {
      throw CLI::ValidationError("RESULTSFILE",
                                 "--summary and --plot read the results file back: it cannot be - for standard output");
    }
    if (options.summary_file == "-" && options.plot_file == "-") {
      throw CLI::ValidationError("--plot", "the summary goes to standard output already");
    }
  });
}

std::uint64_t write_summary(const SummaryOptions& options, const std::string& results_file, const DataSet& data,
                            const std::vector<RichnessColumn>& columns, const std::vector<std::int32_t>* observed,
                            int threads, std::ostream& out) {
  summary::ExpectedRichness exact(data.abund);
  std::vector<std::string> results_files{results_file};
  results_files.insert(results_files.end(), options.more_results_files.begin(), options.more_results_files.end());
  const ResultsTally tally = read_results_files(results_files, columns, exact.species());
  std::vector<std::int32_t> from_file;
  if (!options.observed_file.empty()) {
    from_file = read_observed_file(options.observed_file, columns, exact.species());
    observed = &from_file;
  }
  const std::vector<summary::SummaryLine> lines = summary::summarize(columns, tally, exact, observed, threads);
  if (!options.summary_file.empty()) {
    write_output(options.summary_file, "summary", out,
                 [&](std::ostream& file) { summary::write_summary_table(file, lines); });
  }
  if (!options.plot_file.empty()) {
    write_output(options.plot_file, "plot", out, [&](std::ostream& file) { summary::write_plot(file, lines, exact); });
  }
  return tally.rows();
}

}  // namespace richnull::batch
