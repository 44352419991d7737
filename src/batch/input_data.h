#pragma once

#include <iosfwd>
#include <string>

#include "batch/options.h"
#include "tables/table_data.h"

namespace richnull::batch {

// The data of the run: a plain data file, or a table with its groups, names and observed
// richness. The report goes to err unless the run is quiet. Throws RunError naming the
// file, line and column of what cannot be used.
TableData read_input(const BatchOptions& options, std::ostream& err);

// --write-data: the plain data file FILE, FILE.columns.tsv and FILE.observed.txt; a
// warning on err when richnull could not read or place what it holds.
void write_data_files(const std::string& filename, const TableData& input, std::ostream& err);

}  // namespace richnull::batch
