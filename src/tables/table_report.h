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

}  // namespace richnull
