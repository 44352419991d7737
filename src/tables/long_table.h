#pragma once

#include <array>
#include <streambuf>
#include <string>

#include "tables/community_table.h"

namespace richnull {

// The names of the three columns of a long table that the reader takes; any other
// columns are skipped.
struct LongColumns {
  std::string sample = "sample";
  std::string species = "species";
  std::string count = "count";
};

// A long table, read from delimited text (see DelimitedReader): a header naming its
// columns, then one record per (sample, species, count). A pair given more than once is
// summed; zero counts name a sample or species without individuals. Samples and species
// are numbered in the order of their first appearance. Throws RunError naming the file,
// line and column of every bad field.
CommunityTable read_long_table(std::streambuf& in, const std::string& source, char separator,
                               const LongColumns& columns);

// The names given to --columns, "sample,species,count"; false unless there are exactly
// three, none empty.
bool parse_long_columns(const std::string& text, LongColumns& columns);

}  // namespace richnull
