#include "batch/input_data.h"

#include <fstream>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "batch/summary_options.h"
#include "data/limits.h"
#include "data/plain_data_writer.h"
#include "data/reader.h"
#include "data/run_error.h"
#include "results/columns_key.h"
#include "results/results.h"
#include "results/results_layout.h"
#include "results/richness_columns.h"
#include "tables/community_table.h"
#include "tables/data_format.h"
#include "tables/groups_file.h"
#include "tables/long_table.h"
#include "tables/prefixed_buffer.h"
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

std::ifstream open_input(const std::string& filename, const char* what) {
  std::ifstream file(filename, std::ios::binary);
  if (!file.is_open()) throw RunError(Problem::table, std::string("cannot open ") + what + " \"" + filename + "\"");
  return file;
}

// A data file in the plain format when it starts like one; a table's layout is never
// guessed.
DataSet read_detected_data(const std::string& filename, std::ostream& report) {
  std::ifstream file(filename, std::ios::binary);
  std::string prefix;
  try {
    if (file.is_open()) prefix = read_prefix(*file.rdbuf(), plain_data_lookahead);
  } catch (const std::ios_base::failure&) {
    file.close();
  }
  // The plain reader's own messages for a file that cannot be opened or read.
  if (!file.is_open()) return read_data(filename, report, Diagnosis::precise);
  if (!starts_like_plain_data(prefix)) {
    throw RunError(Problem::data_format, filename +
                                             " does not start like a plain data file (\"samples N\" ...): for a table, "
                                             "give its layout with --format sites-rows, species-rows or long");
  }
  PrefixedBuffer whole(std::move(prefix), *file.rdbuf());
  std::istream text(&whole);
  DataSet data = parse_data(text, Diagnosis::precise, filename);
  check_data(data, report, Diagnosis::precise, filename);
  return data;
}

CommunityTable read_table(const BatchOptions& options) {
  const TableOptions& table = options.table;
  std::ifstream file = open_input(options.data_file, "table file");
  const char separator = table_separator(table, options.data_file);
  switch (table.format) {
    case DataFormat::species_rows:
      return read_species_rows(*file.rdbuf(), options.data_file, separator);
    case DataFormat::long_table: {
      LongColumns columns;
      if (!table.columns.empty()) parse_long_columns(table.columns, columns);
      return read_long_table(*file.rdbuf(), options.data_file, separator, columns);
    }
    default:
      return read_sites_rows(*file.rdbuf(), options.data_file, separator);
  }
}

SampleGroups read_groups(const BatchOptions& options, const CommunityTable& table) {
  const TableOptions& groups = options.table;
  std::ifstream file = open_input(groups.groups_file, "groups file");
  GroupColumns columns;
  if (!groups.group_columns.empty()) parse_group_columns(groups.group_columns, columns);
  return read_groups_file(*file.rdbuf(), groups.groups_file, groups_separator(groups, options.data_file), columns,
                          table);
}

// A table, its groups, the report and the checks that every data set of the batch
// passes.
TableData read_table_data(const BatchOptions& options, std::ostream& report) {
  const CommunityTable table = read_table(options);
  TableData input;
  if (options.table.groups_file.empty()) {
    input = table_data(table, nullptr);
  } else {
    const SampleGroups groups = read_groups(options, table);
    input = table_data(table, &groups);
  }
  report_table(report, table, input, options.table.groups_file);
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
  input.data = options.table.format == DataFormat::plain ? read_data(options.data_file, report, Diagnosis::precise)
                                                         : read_detected_data(options.data_file, report);
  return input;
}

// --write-data: the plain data file, its key and its observed richness, beside it.
void write_data_files(const std::string& filename, const TableData& input, std::ostream& err) {
  const DataSet& data = input.data;
  const std::vector<RichnessColumn> columns = named_columns(data, input.sample_names, input.group_names);
  write_output(filename, "data", err, [&](std::ostream& file) { write_plain_data(file, data); });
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
  if (!within(data, interactive_limits)) {
    err << "warning: " << filename << " holds " << data.actsites << " samples, " << data.actspp << " species and "
        << data.totind << " individuals; richnull reads at most " << interactive_limits.samples
        << " samples and the first " << interactive_limits.species << " species, and places at most "
        << interactive_limits.individuals << " individuals\n";
  }
}

}  // namespace richnull::batch
