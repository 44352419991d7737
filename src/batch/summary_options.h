#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "batch/whole_output.h"
#include "data/dataset.h"
#include "results/richness_columns.h"
#include "summary/exact_distribution.h"

namespace CLI {
class App;
}

namespace richnull::batch {

// The summary of a run: --summary FILE writes the table, --plot FILE.svg the picture,
// --observed FILE adds the observed richness to both, and --reuse summarises an existing
// results file, or the parts of one, instead of making placements. The exact null
// distribution adds its columns unless no_exact; exact_only summarises it alone, without
// placements or a results file; --pmf and --curve write it out whole and as a curve over
// sizes.
struct SummaryOptions {
  std::string summary_file;  // "-" for standard output
  std::string observed_file;
  std::string plot_file;   // "-" for standard output
  std::string pmf_file;    // "-" for standard output
  std::string curve_file;  // "-" for standard output
  std::int64_t curve_points = 200;
  bool reuse = false;
  bool no_exact = false;
  bool exact_only = false;
  std::vector<std::string> more_results_files;  // the parts after RESULTSFILE, for --reuse

  bool wanted() const { return !summary_file.empty() || !plot_file.empty(); }
  bool exact_tables_wanted() const { return !pmf_file.empty() || !curve_file.empty(); }
  // Whether the run reads the results file back.
  bool reads_results() const { return wanted() && !exact_only; }
};

// Declares the summary's options on app, filling options; results_file is the run's.
void add_summary_options(CLI::App& app, SummaryOptions& options, const std::string& results_file);

// Throws RunError when options ask for the exact distribution of a data set beyond what
// it takes, before any placement is made.
void check_exact(const SummaryOptions& options, const DataSet& data);

// Reads the results file back with the parts that follow it, unless exact_only, and
// writes the summary, the plot and the exact tables that options ask for, for the given
// columns, with the observed richness of a table (one value per column; null for none),
// which --observed overrides; progress hears the exact pass. Returns the rows read, 0
// when none were. Throws RunError naming the file that cannot be read or written.
std::uint64_t write_summary(const SummaryOptions& options, const std::string& results_file, const DataSet& data,
                            const std::vector<RichnessColumn>& columns, const std::vector<std::int32_t>* observed,
                            int threads, std::ostream& out, const summary::PassProgress& progress);

}  // namespace richnull::batch
