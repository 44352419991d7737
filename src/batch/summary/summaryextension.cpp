/*
 * Adds the summary to a batch run as a BatchExtension. addoptions declares --summary, --observed,
 * --plot and --reuse, and checks how they combine once the whole command line is parsed.
 * skipsplacements lets --reuse decide whether placements are made. afterrun then reads the results
 * file back, along with the observed file if one was given, summarises every column against its
 * exact expectation, and writes the table and the SVG plot. A SummaryError from any of these steps
 * is printed to the context's error stream and becomes a failed status.
 */
#include "batch/summary/summaryextension.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "batch/batchrun.h"
#include "batch/summary/expectedrichness.h"
#include "batch/summary/richnessfiles.h"
#include "batch/summary/summaryerror.h"
#include "batch/summary/summarytable.h"
#include "batch/summary/svgplot.h"

namespace richnull::batch {

namespace {

class SummaryExtension : public BatchExtension {
 public:
  void addoptions(CLI::App& app) override {
    app.add_option("--summary", summaryfile_,
                   "Tab-separated summary of every column against its exact expectation; - for standard output")
        ->type_name("FILE");
    app.add_option("--observed", observedfile_,
                   "Observed richness, a results file with one row, for the summary and the plot")
        ->type_name("FILE");
    app.add_option("--plot", plotfile_, "SVG picture of the null distributions and the exact expectation by size")
        ->type_name("FILE.svg");
    app.add_flag("--reuse", reuse_,
                 "Summarise RESULTSFILE, an existing results file of this data file, instead of placing anew");
    // The checks that tie options together, once the whole command line is known.
    app.callback([this, &app] {
      const bool wanted = !summaryfile_.empty() || !plotfile_.empty();
      if (!observedfile_.empty() && !wanted) throw CLI::ValidationError("--observed", "needs --summary or --plot");
      if (reuse_ && !wanted) throw CLI::ValidationError("--reuse", "needs --summary or --plot");
      // afterrun reads RESULTSFILE back, so it must be a real file here; CLI11's get_option looks
      // it up by name and throws if it was never declared, so it must be declared on app.
      if (wanted && app.get_option("RESULTSFILE")->as<std::string>() == "-") {
        throw CLI::ValidationError(
            "RESULTSFILE", "--summary and --plot read the results file back: it cannot be - for standard output");
      }
      // Each output may go to standard output on its own, but not both at once, where their text
      // would interleave.
      if (summaryfile_ == "-" && plotfile_ == "-") {
        throw CLI::ValidationError("--plot", "the summary goes to standard output already");
      }
    });
  }

  // The options are ignored: --reuse alone decides, however the rest of the run is set.
  bool skipsplacements(const BatchOptions& /*options*/) override { return reuse_; }

  int afterrun(const BatchContext& context) override {
    // Neither output was asked for, so nothing is read, not even the results file.
    if (summaryfile_.empty() && plotfile_.empty()) return statusok;
    try {
      ExpectedRichness exact(context.data.abund);
      const std::vector<RichnessColumn> columns = richnesscolumns(context.data);
      // Every input is read before any output is written, so a results or observed file that
      // cannot be used leaves neither the summary nor the plot behind.
      const ResultsTally tally = readresultsfile(context.options.resultsfile, columns, exact.species());
      std::vector<std::int32_t> observed;
      if (!observedfile_.empty()) observed = readobservedfile(observedfile_, columns, exact.species());
      // Passes a pointer to observed only when --observed was given, and null otherwise, since
      // observed is then an empty vector.
      const std::vector<SummaryLine> lines =
          summarize(columns, tally, exact, observedfile_.empty() ? nullptr : &observed, context.options.threads);
      if (!summaryfile_.empty()) {
        // The summary is written before the plot, so a SummaryError while writing it skips the
        // plot altogether.
        writeoutput(context, summaryfile_, "summary", [&](std::ostream& out) { writesummary(out, lines); });
      }
      if (!plotfile_.empty()) {
        writeoutput(context, plotfile_, "plot", [&](std::ostream& out) { writeplot(out, lines, exact); });
      }
    } catch (const SummaryError& error) {
      // Only SummaryError is caught here; any other exception passes on to the caller.
      context.err << error.what() << '\n' << std::flush;
      return statusfailed;
    }
    return statusok;
  }

 private:
  // Writes one output to its file, or to standard output for "-".
  static void writeoutput(const BatchContext& context, const std::string& filename, const std::string& what,
                          const std::function<void(std::ostream&)>& write) {
    if (filename == "-") {
      write(context.out);
      // Flushing first means that a failed write shows in the stream state checked next, not at
      // some later output.
      context.out.flush();
      if (!context.out) throw SummaryError("cannot write the " + what + " to standard output");
      return;
    }
    std::ofstream file(filename);
    if (!file.is_open()) throw SummaryError("cannot create " + what + " file \"" + filename + "\"");
    write(file);
    // Closing before the check makes an error in the final flush visible, which a still-open
    // stream would not yet have met.
    file.close();
    if (!file) throw SummaryError("cannot write " + what + " file \"" + filename + "\"");
  }

  std::string summaryfile_;
  std::string observedfile_;
  std::string plotfile_;
  bool reuse_ = false;
};

}  // namespace

std::unique_ptr<BatchExtension> makesummaryextension() { return std::make_unique<SummaryExtension>(); }

}  // namespace richnull::batch
