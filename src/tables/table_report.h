#pragma once

#include <iosfwd>
#include <string>

#include "tables/community_table.h"
#include "tables/table_data.h"

namespace richnull {

// The lines a table adds to the data report, before the species count and the total
// that every data set reports:
//   bci.csv: 50 samples, 225 species; 3 groups from groups.csv
//   2 species with no individuals in any sample, kept: "a", "b"
//   1 sample with no individuals, kept: "s3"
// groups_source is empty without groups.
void report_table(std::ostream& report, const CommunityTable& table, const TableData& data,
                  const std::string& groups_source);

// The warning for a table of delimited text that looks read the wrong way round: far more
// samples than species (as microbiome tables have far more taxa than samples), or samples
// named as taxa are (GG_OTU_1, ASV ids, k__Bacteria, a 32-digit hex feature id, a DNA
// sequence). It names the other layout: species-rows for a table read as sites-rows, and
// sites-rows for one read as species-rows. Empty when the table looks as it was read.
std::string transposed_warning(const CommunityTable& table, bool species_rows);

}  // namespace richnull
