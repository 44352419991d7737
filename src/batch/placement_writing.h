#pragma once

#include "batch/batch_run.h"
#include "batch/options.h"
#include "data/dataset.h"
#include "results/results_output.h"

namespace richnull::batch {

// The results file of the run or of its part: opened and emptied once the run is ready,
// or continued with --resume; the rows written chunk by chunk, with the progress bar on a
// terminal, until SIGINT or SIGTERM. Returns the signal that stopped the run, or 0 once
// it is complete; throws RunError for a file that cannot be opened, written or continued.
int write_placements(const BatchOptions& options, const Seed& seed, const BatchConsole& console, const DataSet& data,
                     ResultsOutput& output);

}  // namespace richnull::batch
