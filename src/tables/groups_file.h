#pragma once

#include <cstdint>
#include <streambuf>
#include <string>
#include <vector>

#include "tables/community_table.h"

namespace richnull {

// The groups of a table's samples, from a groups file.
struct SampleGroups {
  std::vector<std::string> names;      // of the groups, in the order of their first appearance
  std::vector<std::int32_t> group_of;  // the group of each sample of the table, in table order
};

// The columns of the groups file to read: by default the first two, whatever they are
// called; otherwise the ones with these names in the header.
struct GroupColumns {
  std::string sample;
  std::string group;
  bool named = false;
};

// --group-columns SAMPLE,GROUP; false unless it names two different columns.
bool parse_group_columns(const std::string& text, GroupColumns& columns);

// Reads a groups file, delimited text with a header and a row per sample: the sample's
// name and its group's name, in any order of samples. Every sample of the table must be
// listed exactly once, and only those; a group's samples need not be consecutive. Throws
// RunError naming the file, line and column, and the samples concerned.
SampleGroups read_groups_file(std::streambuf& in, const std::string& source, char separator,
                              const GroupColumns& columns, const CommunityTable& table);

}  // namespace richnull
