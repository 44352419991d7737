#pragma once

#include <vector>

#include "batch/file_identity.h"
#include "batch/options.h"

namespace richnull::batch {

// The files a run reads, by role ("data file", "groups file", ...).
std::vector<RoleFile> input_files(const BatchOptions& options);

// The files a run writes besides its results file and the files beside it: the summary,
// the plot, the exact tables and --write-data's, each locked for the run.
std::vector<RoleFile> side_outputs(const BatchOptions& options);

// Every file a run writes: the results file, the files beside it (its run record and a
// plain one's columns key, which its lock covers) and the side outputs.
std::vector<RoleFile> output_files(const BatchOptions& options);

}  // namespace richnull::batch
