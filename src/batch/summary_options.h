#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "results/richness_columns.h"

namespace CLI {
class App;
}

namespace richnull::batch {

// The summary of a run: --summary FILE writes the table, --plot FILE.svg the picture,
// --observed FILE adds the observed richness to both, and --reuse summarises an existing
// results file, or the parts of one, instead of making placements.
struct SummaryOptions {
  std::string summary_file;  // "-" for standard output
  std::string observed_file;
  std::string plot_file;  // "-" for standard output
  bool reuse = false;
  std::vector<std::string> more_results_files;  // the parts after RESULTSFILE, for --reuse

  bool wanted() const { return !summary_file.empty() || !plot_file.empty(); }
};

// Declares the summary's options on app, filling options; results_file is the run's.
void add_summary_options(CLI::App& app, SummaryOptions& options, const std::string& results_file);

// Reads the results file back, with the parts that follow it, and writes the summary and
// the plot that options ask for, for the given columns, with the observed richness of a
// table (one value per column; null for none), which --observed overrides. Returns the
// rows read; throws RunError naming the file that cannot be read or written.
std::uint64_t write_summary(const SummaryOptions& options, const std::string& results_file, const DataSet& data,
                            const std::vector<RichnessColumn>& columns, const std::vector<std::int32_t>* observed,
                            int threads, std::ostream& out);

// Writes one output to its file, or to standard output for "-"; what names it in the
// messages ("summary", "plot").
void write_output(const std::string& filename, const std::string& what, std::ostream& out,
                  const std::function<void(std::ostream&)>& write);

}  // namespace richnull::batch
