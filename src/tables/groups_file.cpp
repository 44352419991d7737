#include "tables/groups_file.h"

#include <algorithm>
#include <array>

#include "data/run_error.h"
#include "tables/column_names.h"
#include "tables/delimited_reader.h"

namespace richnull {

namespace {

[[noreturn]] void stop(const std::string& message) { throw RunError(RunError::Problem::table, message); }

// The most missing samples one message lists by name.
constexpr std::size_t listed_names = 10;

struct GroupsHeader {
  std::size_t fields = 0;
  std::size_t sample = 0;
  std::size_t group = 1;
};

GroupsHeader read_header(DelimitedReader& reader, const GroupColumns& columns) {
  GroupsHeader header;
  std::array<bool, 2> found{!columns.named, !columns.named};
  std::string names;
  DelimitedReader::Field field;
  while (reader.next(field)) {
    if (columns.named && field.text == columns.sample) {
      header.sample = header.fields;
      found[0] = true;
    }
    if (columns.named && field.text == columns.group) {
      header.group = header.fields;
      found[1] = true;
    }
    names += (header.fields > 0 ? ", " : "") + std::string(field.text);
    ++header.fields;
    if (field.last) break;
  }
  const std::string line = where_line(reader.source(), 1);
  if (header.fields == 0) stop(where_line(reader.source(), reader.line()) + ": the groups file is empty");
  for (std::size_t k = 0; k < 2; ++k) {
    if (found[k]) continue;
    // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once, stop() ends the loop
    stop(line + ": no column is named \"" + (k == 0 ? columns.sample : columns.group) + "\" in the header (" + names +
         "); name the sample and group columns with --group-columns");
  }
  if (header.fields < 2) {
    stop(line + ": the header names 1 column; a groups file has a column of sample names and one of group names");
  }
  return header;
}

// Fails unless every sample of the table has a group.
void check_complete(const std::string& source, const CommunityTable& table, const std::vector<std::int32_t>& group_of) {
  std::vector<std::size_t> missing;
  for (std::size_t i = 0; i < group_of.size(); ++i) {
    if (group_of[i] < 0) missing.push_back(i);
  }
  if (missing.empty()) return;
  std::string message =
      source + ": " + std::to_string(missing.size()) +
      (missing.size() == 1 ? " sample of the table has no group: " : " samples of the table have no group: ");
  for (std::size_t k = 0; k < missing.size() && k < listed_names; ++k) {
    const std::size_t i = missing[k];
    message += (k > 0 ? ", \"" : "\"") + table.sample_names[i] + "\" (" + where(table.source, table.sample_at[i]) + ")";
  }
  if (missing.size() > listed_names) message += " and " + std::to_string(missing.size() - listed_names) + " more";
  stop(message + "; every sample needs one");
}

void check_group_name(const std::string& source, const DelimitedReader::OwnedField& group, const std::string& sample) {
  if (group.text.empty()) stop(where(source, group.at) + ": the group of sample \"" + sample + "\" is empty");
  if (group.text == "NA" && !group.quoted) {
    stop(where(source, group.at) + ": the group of sample \"" + sample +
         "\" is NA, a missing value; every sample of the table needs a group");
  }
}

}  // namespace

bool parse_group_columns(const std::string& text, GroupColumns& columns) {
  std::vector<std::string> names;
  if (!split_column_names(text, 2, names)) return false;
  columns = {names[0], names[1], true};
  return true;
}

SampleGroups read_groups_file(std::streambuf& in, const std::string& source, char separator,
                              const GroupColumns& columns, const CommunityTable& table) {
  DelimitedReader reader(in, source, separator);
  const GroupsHeader header = read_header(reader, columns);
  NameIndex samples;
  for (const std::string& name : table.sample_names) samples.add(name);
  NameIndex groups;
  SampleGroups result;
  result.group_of.assign(table.sample_names.size(), -1);
  std::vector<TextPosition> listed_at(table.sample_names.size());
  std::vector<DelimitedReader::OwnedField> record;
  while (reader.read_record(record)) {
    check_record_length(record, header.fields, source);
    const DelimitedReader::OwnedField& sample_field = record[header.sample];
    const DelimitedReader::OwnedField& group_field = record[header.group];
    const std::string& name = sample_field.text;
    const std::int32_t sample = samples.find(name);
    if (sample < 0) {
      stop(where(source, sample_field.at) + ": the sample \"" + name + "\" is not in the table " + table.source);
    }
    const auto s = static_cast<std::size_t>(sample);
    if (result.group_of[s] >= 0) {
      stop(where(source, sample_field.at) + ": the sample \"" + name + "\" is listed twice (also at " +
           where(source, listed_at[s]) + ")");
    }
    check_group_name(source, group_field, name);
    const auto [index, added] = groups.add(group_field.text);
    if (added) result.names.push_back(group_field.text);
    result.group_of[s] = index;
    listed_at[s] = sample_field.at;
  }
  check_complete(source, table, result.group_of);
  return result;
}

}  // namespace richnull
