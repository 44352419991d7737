#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "results/richness_columns.h"
#include "results/run_record.h"

namespace richnull::batch {

// --resume: the record beside the results file, when there is one, must be this run's
// (data set, method, strategy, seed, -n and part); a file of some length without one is
// continued on its rows' check alone, with a note on notes (none for a quiet run).
// Throws RunError naming both values.
void check_resumed_record(const std::string& results_file, const RunRecord& run, std::ostream* notes);

// --reuse and the join of parts: the records beside the files must be of this data set
// and of one run, and the files its parts, each once and in order; files without a
// record are read with a note on notes (none for a quiet run) that they could not be
// checked. Throws RunError naming the file and both values.
void check_reused_records(const std::vector<std::string>& files, const std::string& digest, std::ostream* notes);

// The key beside a plain results file made from a table must name the columns as this
// table and its groups do; a file without a key, or a run without names, is not
// checked. Throws RunError naming the key's line and both texts.
void check_columns_keys(const std::vector<std::string>& files, const std::vector<RichnessColumn>& columns,
                        const DataSet& data);

}  // namespace richnull::batch
