#pragma once

#include <cstdint>
#include <streambuf>
#include <string>
#include <vector>

#include "tables/community_table.h"

namespace richnull {

// The groups of a table's samples, from a groups file or the table's metadata.
struct SampleGroups {
  std::vector<std::string> names;      // of the groups, in the order of their first appearance
  std::vector<std::int32_t> group_of;  // the group of each sample of the table, in table order; -1: none
  std::size_t skipped = 0;             // samples of the groups file that the table lacks
};

// The columns of the groups file to read: by default the first two, whatever they are
// called; otherwise the ones with these names in the header. A metadata file (QIIME 2's,
// --groups-from) names its samples in its first column and the group in the column
// named group; its lines that start with # (comments, #q2:types) hold no sample.
struct GroupColumns {
  std::string sample;
  std::string group;
  bool named = false;
  bool metadata = false;
};

// What the values of a groups column may be.
struct GroupRules {
  std::vector<std::string> ungrouped;  // values that leave a sample out of every group
  bool subset = false;                 // samples that the table lacks are skipped, not refused
};

// --group-columns SAMPLE,GROUP; false unless it names two different columns.
bool parse_group_columns(const std::string& text, GroupColumns& columns);

// Reads a groups file, delimited text with a header and a row per sample: the sample's
// name and its group's name, in any order of samples. Every sample of the table must be
// listed exactly once, and only those (others too with rules.subset); a group's samples
// need not be consecutive. A missing group (NA, empty) is refused unless rules.ungrouped
// lists it. Throws RunError naming the file, line and column, and the samples concerned.
SampleGroups read_groups_file(std::streambuf& in, const std::string& source, char separator,
                              const GroupColumns& columns, const GroupRules& rules, const CommunityTable& table);

// The groups of a table's samples from their values in a metadata column (one per sample,
// in table order), with the same rules. source and column name them in messages.
SampleGroups groups_from_values(const std::vector<std::string>& values, const std::string& source,
                                const std::string& column, const GroupRules& rules, const CommunityTable& table);

}  // namespace richnull
