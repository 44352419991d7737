/*
 * Gives each sample of a community table a group, from a delimited groups file or from values
 * already read in table order. read_header finds the sample and group columns: the first two by
 * default, the named ones otherwise, or column 0 as the sample for metadata. Each later record is
 * matched to a table sample by name, checked against unknown and repeated names, and passed
 * through ungrouped() before assign() numbers its group. check_complete runs only after the last
 * record, so that every unlisted sample is reported in one message. In group_of, -1 marks a sample
 * without a group.
 */
#include "tables/groups_file.h"

#include <algorithm>
#include <array>

#include "data/run_error.h"
#include "tables/column_names.h"
#include "tables/delimited_reader.h"

namespace richnull {

namespace {

// Every failure of a groups file is a RunError of the table kind, and this never returns.
[[noreturn]] void stop(const std::string& message) { throw RunError(RunError::Problem::table, message); }

// The most missing samples one message lists by name.
constexpr std::size_t listed_names = 10;

// The defaults 0 and 1 are the columns used when no names are given.
struct GroupsHeader {
  std::size_t fields = 0;
  std::size_t sample = 0;
  std::size_t group = 1;
};

GroupsHeader read_header(DelimitedReader& reader, const GroupColumns& columns) {
  GroupsHeader header;
  // Without names both columns count as found, so the defaults need no match; with names each must
  // appear in the header.
  std::array<bool, 2> found{!columns.named, !columns.named};
  std::string names;
  DelimitedReader::Field field;
  while (reader.next(field)) {
    // For metadata the first column holds the samples, whatever its header says.
    if (columns.metadata && header.fields == 0) {
      header.sample = 0;
      found[0] = true;
    } else if (columns.named && field.text == columns.sample) {
      header.sample = header.fields;
      found[0] = true;
    }
    // A name repeated in the header takes its last column.
    if (columns.named && field.text == columns.group) {
      header.group = header.fields;
      found[1] = true;
    }
    // The whole header is kept so that a message can show what the columns are called.
    names += (header.fields > 0 ? ", " : "") + std::string(field.text);
    ++header.fields;
    if (field.last) break;
  }
  const std::string line = where_line(reader.source(), 1);
  // No field at all means the text holds no record, not even a header.
  if (header.fields == 0) stop(where_line(reader.source(), reader.line()) + ": the groups file is empty");
  // Only the first column not found is reported, since stop() throws.
  for (std::size_t k = 0; k < 2; ++k) {
    if (found[k]) continue;
    // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once, stop() ends the loop
    stop(line + ": no column is named \"" + (k == 0 ? columns.sample : columns.group) + "\" in the header (" + names +
         (columns.metadata ? ")" : "); name the sample and group columns with --group-columns"));
  }
  // One column fails even when both lookups succeeded, as when the first column is taken as the
  // sample and its name also matches the group.
  if (header.fields < 2) {
    stop(line + ": the header names 1 column; a groups file has a column of sample names and one of group names");
  }
  return header;
}

// Fails unless every sample of the table has a group.
void check_complete(const std::string& source, const CommunityTable& table, const std::vector<bool>& listed) {
  // The indices of unlisted samples, in table order.
  std::vector<std::size_t> missing;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (!listed[i]) missing.push_back(i);
  }
  if (missing.empty()) return;
  std::string message =
      source + ": " + std::to_string(missing.size()) +
      (missing.size() == 1 ? " sample of the table has no group: " : " samples of the table have no group: ");
  // At most listed_names samples are named: with 13 missing, 10 are listed, followed by "and 3
  // more".
  for (std::size_t k = 0; k < missing.size() && k < listed_names; ++k) {
    const std::size_t i = missing[k];
    message +=
        (k > 0 ? ", \"" : "\"") + table.sample_names[i] + "\" (" + where(table.source, table.sample_position(i)) + ")";
  }
  if (missing.size() > listed_names) message += " and " + std::to_string(missing.size() - listed_names) + " more";
  stop(message + "; every sample needs one");
}

// Whether a group value leaves its sample out of every group; fails for a missing group
// that the rules do not leave out.
bool ungrouped(const std::string& place, const std::string& group, bool quoted, const std::string& sample,
               const GroupRules& rules) {
  // A value in rules.ungrouped is accepted before the empty and NA checks, so listing "" or "NA"
  // there leaves such samples out instead of failing.
  if (std::find(rules.ungrouped.begin(), rules.ungrouped.end(), group) != rules.ungrouped.end()) return true;
  const std::string fix = "; every sample of the table needs a group, or --ungrouped leaves such samples out";
  if (group.empty()) stop(place + ": the group of sample \"" + sample + "\" is empty" + fix);
  // A quoted "NA" is taken as the name of a group, not as a missing value.
  if (group == "NA" && !quoted) stop(place + ": the group of sample \"" + sample + "\" is NA, a missing value" + fix);
  return false;
}

// Gives a sample its group, a new one at a value's first appearance.
void assign(SampleGroups& result, NameIndex& groups, std::size_t sample, const std::string& group) {
  // names gets a value only when add reports it as new, so each group name appears there once, in
  // order of first appearance.
  const auto [index, added] = groups.add(group);
  if (added) result.names.push_back(group);
  result.group_of[sample] = index;
}

}  // namespace

// Column names for --group-columns; on success both columns are looked up by name in the header.
bool parse_group_columns(const std::string& text, GroupColumns& columns) {
  std::vector<std::string> names;
  if (!split_column_names(text, 2, names)) return false;
  columns = {names[0], names[1], true};
  return true;
}

SampleGroups read_groups_file(std::streambuf& in, const std::string& source, char separator,
                              const GroupColumns& columns, const GroupRules& rules, const CommunityTable& table) {
  DelimitedReader reader(in, source, separator);
  const GroupsHeader header = read_header(reader, columns);
  NameIndex samples;
  // The table's names are indexed so that each row of the file resolves to its sample's position
  // in the table.
  for (const std::string& name : table.sample_names) samples.add(name);
  NameIndex groups;
  SampleGroups result;
  result.group_of.assign(table.sample_names.size(), -1);
  // The first position of each listed sample, for the message about a second listing.
  std::vector<TextPosition> listed_at(table.sample_names.size());
  std::vector<bool> listed(table.sample_names.size(), false);
  std::vector<DelimitedReader::OwnedField> record;
  while (reader.read_record(record)) {
    // Metadata rows starting with '#' are skipped before their length is checked.
    if (columns.metadata && record.front().text.starts_with('#')) continue;
    // The length is checked first, so that header.sample and header.group, both below
    // header.fields, are valid indices into the record.
    check_record_length(record, header.fields, source);
    const DelimitedReader::OwnedField& sample_field = record[header.sample];
    const DelimitedReader::OwnedField& group_field = record[header.group];
    const std::string& name = sample_field.text;
    const std::int32_t sample = samples.find(name);
    // With the subset rule, rows for samples the table lacks are only counted.
    if (sample < 0 && rules.subset) {
      ++result.skipped;
      continue;
    }
    if (sample < 0) {
      stop(where(source, sample_field.at) + ": the sample \"" + name + "\" is not in the table " + table.source +
           " (--groups-subset skips the samples that the table lacks)");
    }
    const auto s = static_cast<std::size_t>(sample);
    if (listed[s]) {
      stop(where(source, sample_field.at) + ": the sample \"" + name + "\" is listed twice (also at " +
           where(source, listed_at[s]) + ")");
    }
    // A sample counts as listed even when ungrouped() then leaves it out, so check_complete does
    // not report it.
    listed[s] = true;
    listed_at[s] = sample_field.at;
    if (!ungrouped(where(source, group_field.at), group_field.text, group_field.quoted, name, rules)) {
      assign(result, groups, s, group_field.text);
    }
  }
  check_complete(source, table, listed);
  return result;
}

// Values are taken in table order; the loop stops at the shorter of the two lists. Samples beyond
// the last value keep -1 without an error, and each value is treated as unquoted, so "NA" is
// always a missing value.
SampleGroups groups_from_values(const std::vector<std::string>& values, const std::string& source,
                                const std::string& column, const GroupRules& rules, const CommunityTable& table) {
  NameIndex groups;
  SampleGroups result;
  result.group_of.assign(table.sample_names.size(), -1);
  const std::string place = source + " (metadata column \"" + column + "\")";
  for (std::size_t i = 0; i < values.size() && i < table.sample_names.size(); ++i) {
    if (!ungrouped(place, values[i], false, table.sample_names[i], rules)) assign(result, groups, i, values[i]);
  }
  return result;
}

}  // namespace richnull
