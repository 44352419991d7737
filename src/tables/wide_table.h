#pragma once

#include <streambuf>
#include <string>

#include "tables/community_table.h"

namespace richnull {

// The two wide layouts of a community table, read from delimited text (see
// DelimitedReader); source names the file in messages, and every bad field stops the
// reading with a RunError that names its file, line and column.
//
// sites-rows: the first record names the species, after a top-left cell that may be
// empty or hold any name; every other record is a sample: its name, then one count per
// species. A header one field shorter than the rows has no top-left cell, as R's
// write.table() writes it.
CommunityTable read_sites_rows(std::streambuf& in, const std::string& source, char separator);

// species-rows: the same with species and samples swapped: the first record names the
// samples, every other record is a species.
CommunityTable read_species_rows(std::streambuf& in, const std::string& source, char separator);

}  // namespace richnull
