#include "batch/input_data.h"

#include <fstream>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/whole_output.h"
#include "data/limits.h"
#include "data/plain_data_writer.h"
#include "data/reader.h"
#include "data/run_error.h"
#include "results/columns_key.h"
#include "results/file_writing.h"
#include "results/results.h"
#include "results/results_layout.h"
#include "results/richness_columns.h"
#include "tables/biom_table.h"
#include "tables/community_table.h"
#include "tables/data_format.h"
#include "tables/groups_file.h"
#include "tables/input_file.h"
#include "tables/long_table.h"
#include "tables/mothur_shared.h"
#include "tables/qiime_artifact.h"
#include "tables/table_report.h"
#include "tables/wide_table.h"

namespace richnull::batch {

namespace {

using Problem = RunError::Problem;

// Swallows the data file report of a quiet run.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

// A data file in the plain format when it starts like one; a table's layout is never
// guessed.
DataSet read_detected_data(const std::string& filename, std::ostream& report, bool detect) {
  InputFile file(filename, "data file");
  // A byte order mark is the plain reader's to name, before any layout is guessed.
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  std::string_view start = file.start(plain_data_lookahead);
  if (start.substr(0, byte_order_mark.size()) == byte_order_mark) start.remove_prefix(byte_order_mark.size());
  if (detect && !starts_like_plain_data(start)) {
    throw RunError(Problem::data_format,
                   filename +
                       " does not start like a plain data file (\"samples N\" ...), a BIOM file, a QIIME 2 "
                       "artifact, or a QIIME or mothur table: for a table of delimited text, give its layout "
                       "with --format sites-rows, species-rows or long");
  }
  std::istream text(&file.text());
  // A damaged compressed file stops the reading with its own message.
  text.exceptions(std::ios::badbit);
  DataSet data = parse_data(text, Diagnosis::precise, filename);
  check_data(data, report, Diagnosis::precise, filename);
  return data;
}

// A table of any format; a BIOM table brings the metadata column of --groups-from when
// no groups file is given.
BiomTable read_table(const BatchOptions& options) {
  const TableOptions& table = options.table;
  const std::string& name = options.data_file;
  const std::string metadata = table.groups_file.empty() ? table.groups_from : std::string();
  if (table.format == DataFormat::qza) return read_qiime_artifact(name, metadata);
  InputFile file(name, "table file");
  if (table.format == DataFormat::biom) return read_biom(file, metadata);
  BiomTable result;
  const char separator = table_separator(table, name);
  if (needs_separator(table.format)) {
    const std::string hint = wrong_separator(file.start(plain_data_lookahead), separator);
    if (!hint.empty()) throw RunError(Problem::table, name + ":1: " + hint);
  }
  switch (table.format) {
    case DataFormat::species_rows:
      result.table = read_species_rows(file.text(), name, separator);
      break;
    case DataFormat::long_table: {
      LongColumns columns;
      if (!table.columns.empty()) parse_long_columns(table.columns, columns);
      result.table = read_long_table(file.text(), name, separator, columns);
      break;
    }
    case DataFormat::qiime_tsv:
      result.table = read_qiime_table(file.text(), name);
      break;
    case DataFormat::mothur_shared:
      result.table = read_mothur_shared(file.text(), name, table.label);
      break;
    default:
      result.table = read_sites_rows(file.text(), name, separator);
  }
  return result;
}

// R's write.csv writes a data frame's row names as a first column without a name; as a
// groups file's first two columns, they and the samples would make every group one
// sample. Stopped, with the fix, unless --group-columns names the columns to read.
void refuse_row_names(std::string_view start, const TableOptions& groups, char separator) {
  if (!groups.group_columns.empty()) return;
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  std::string_view header = start.substr(0, start.find('\n'));
  if (header.substr(0, byte_order_mark.size()) == byte_order_mark) header.remove_prefix(byte_order_mark.size());
  const char sep = separator == 0 ? ',' : separator;
  const bool unnamed = (!header.empty() && header.front() == sep) || header.substr(0, 3) == std::string{'"', '"', sep};
  if (!unnamed) return;
  throw RunError(Problem::table, "groups file \"" + groups.groups_file +
                                     "\", line 1: its first column has no name, as R's row names have none; write the "
                                     "file with write.csv(groups, \"" +
                                     groups.groups_file +
                                     "\", row.names = FALSE), or name the columns to read with --group-columns");
}

// Groups of one sample each are what a column of sample names as the groups gives: worth
// a word, though a design may mean them.
void warn_single_sample_groups(const TableData& input, const std::string& groups_file, std::ostream& err) {
  const DataSet& data = input.data;
  if (data.actsites < 2 || data.groups != data.actsites) return;
  err << "warning: every group of groups file \"" << groups_file << "\" holds a single sample; if its group column "
      << "holds the samples' names (R's row names, written by write.csv without row.names = FALSE), write it again "
      << "with row.names = FALSE or choose the columns with --group-columns\n";
}

GroupRules group_rules(const TableOptions& options) { return {options.ungrouped, options.groups_subset}; }

SampleGroups read_groups(const BatchOptions& options, const CommunityTable& table) {
  const TableOptions& groups = options.table;
  InputFile file(groups.groups_file, "groups file");
  if (groups.groups_from.empty()) {
    refuse_row_names(file.start(plain_data_lookahead), groups, groups_separator(groups, options.data_file));
  }
  GroupColumns columns;
  if (!groups.group_columns.empty()) parse_group_columns(groups.group_columns, columns);
  if (!groups.groups_from.empty()) columns = {"", groups.groups_from, true, true};
  return read_groups_file(file.text(), groups.groups_file, groups_separator(groups, options.data_file), columns,
                          group_rules(groups), table);
}

// A table, its groups, the report and the checks that every data set of the batch
// passes.
TableData read_table_data(const BatchOptions& options, std::ostream& report) {
  const TableOptions& rules = options.table;
  const BiomTable read = read_table(options);
  const CommunityTable& table = read.table;
  TableData input;
  SampleGroups groups;
  std::string groups_source;
  if (!rules.groups_file.empty()) {
    groups = read_groups(options, table);
    groups_source = rules.groups_file;
  } else if (!rules.groups_from.empty()) {
    groups = groups_from_values(read.sample_values, options.data_file, rules.groups_from, group_rules(rules), table);
    groups_source = options.data_file + "'s metadata column \"" + rules.groups_from + "\"";
  }
  input = table_data(table, groups_source.empty() ? nullptr : &groups);
  report_table(report, table, input, groups_source);
  if (rules.format == DataFormat::sites_rows || rules.format == DataFormat::species_rows) {
    report << transposed_warning(table, rules.format == DataFormat::species_rows);
  }
  if (groups.skipped > 0) {
    report << "note: " << groups.skipped << (groups.skipped == 1 ? " sample" : " samples") << " of "
           << rules.groups_file << " not in the table, skipped (--groups-subset)\n";
  }
  if (!rules.groups_file.empty()) warn_single_sample_groups(input, rules.groups_file, report);
  check_data(input.data, report, Diagnosis::precise, options.data_file);
  return input;
}

}  // namespace

// The data of the run, with its report on standard error unless the run is quiet:
// standard output may be the results. A plain data file has no names and no observed
// richness.
TableData read_input(const BatchOptions& options, std::ostream& err) {
  NullBuffer nothing;
  std::ostream silent(&nothing);
  std::ostream& report = options.quiet ? silent : err;
  if (is_table(options.table.format)) return read_table_data(options, report);
  TableData input;
  input.data = read_detected_data(options.data_file, report, options.table.format == DataFormat::detect);
  return input;
}

// --write-data: the plain data file, and its key and its observed richness beside it
// when it is a regular file.
void write_data_files(const std::string& filename, const TableData& input, std::ostream& err) {
  const DataSet& data = input.data;
  const bool companions = regular_or_missing(filename);
  write_output(filename, "data", err, [&](std::ostream& file) { write_plain_data(file, data); });
  if (companions) {
    const std::vector<RichnessColumn> columns = named_columns(data, input.sample_names, input.group_names);
    write_output(columns_key_name(filename), "columns key", err,
                 [&](std::ostream& file) { write_columns_key(file, columns, data); });
    RichnessRow observed;
    const auto samples = static_cast<std::ptrdiff_t>(data.actsites);
    observed.siterich.assign(input.observed.begin(), input.observed.begin() + samples);
    observed.grouprich.assign(input.observed.begin() + samples, input.observed.end());
    std::string text;
    format_header(text, data.actsites, data.groups);
    format_row(text, observed);
    write_output(observed_name(filename), "observed", err, [&](std::ostream& file) { file << text; });
  } else {
    err << "note: no columns key or observed richness beside \"" << filename << "\", which is not a regular file\n";
  }
  if (!within(data, interactive_limits)) {
    err << "warning: " << filename << " holds " << data.actsites << " samples, " << data.actspp << " species and "
        << data.totind << " individuals; richnull reads at most " << interactive_limits.samples
        << " samples and the first " << interactive_limits.species << " species, and places at most "
        << interactive_limits.individuals << " individuals\n";
  }
}

}  // namespace richnull::batch
