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

// The observed richness the summary judges, one value per column: --observed's file, else
// the table's (from_table; empty for none). Throws RunError for a file that cannot be
// read and for a value that no subset of its column's size can hold, before any
// placement is made.
std::vector<std::int32_t> observed_richness(const SummaryOptions& options, const DataSet& data,
                                            const std::vector<RichnessColumn>& columns,
                                            const std::vector<std::int32_t>& from_table);

// What the exact distribution will take on threads, for a note before the placements when
// that is more than a few seconds; empty otherwise or when options leave it out.
std::string exact_cost_note(const SummaryOptions& options, const DataSet& data,
                            const std::vector<RichnessColumn>& columns, int threads);

// Reads the results file back with the parts that follow it, unless exact_only, and
// writes the summary, the plot and the exact tables that options ask for, for the given
// columns with their observed richness (empty for none); progress hears the exact pass.
// Returns the rows read, 0 when none were. Throws RunError naming the file that cannot be
// read or written.
std::uint64_t write_summary(const SummaryOptions& options, const std::string& results_file, const DataSet& data,
                            const std::vector<RichnessColumn>& columns, const std::vector<std::int32_t>& observed,
                            int threads, std::ostream& out, const summary::ExactProgress& progress);

}  // namespace richnull::batch
