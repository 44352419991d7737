#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "data/dataset.h"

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
// the plot that options ask for; returns the rows read. Throws RunError naming the file
// that cannot be read or written.
std::uint64_t write_summary(const SummaryOptions& options, const std::string& results_file, const DataSet& data,
                            int threads, std::ostream& out);

}  // namespace richnull::batch
