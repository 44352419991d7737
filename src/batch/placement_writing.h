#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "batch/batch_run.h"
#include "batch/options.h"
#include "data/dataset.h"
#include "results/results_output.h"
#include "results/richness_columns.h"
#include "results/run_record.h"
#include "sampling/fast_sampler.h"

namespace richnull::batch {

// What the rows hold: the data set placed, the results file's columns, and the data
// set's sample in each sample column (empty: the data set's order).
struct PlacedColumns {
  const DataSet& data;
  const std::vector<RichnessColumn>& columns;
  std::span<const std::int32_t> sample_order;
};

// The results file of the run or of its part: opened and emptied once the run is ready,
// or continued with --resume; the rows written chunk by chunk, with the progress bar on a
// terminal, until SIGINT or SIGTERM. The file's name tells its layout: a .csv or .tsv
// file names the columns by their labels, a plain one gets a key beside it when they
// have labels. Returns the signal that stopped the run, or 0 once it is complete; throws
// RunError for a file that cannot be opened, written or continued. The fast method uses
// the given strategy (none: the one the data set suggests). A regular results file gets
// the run's record beside it, and a resumed one is continued only when the record it
// has, if any, is this run's.
int write_placements(const BatchOptions& options, const Seed& seed, std::optional<sampling::Strategy> strategy,
                     const RunRecord& record, const BatchConsole& console, const PlacedColumns& placed,
                     ResultsOutput& output);

}  // namespace richnull::batch
