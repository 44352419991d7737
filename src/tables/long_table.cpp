/*
 * Reads a long table: the header locates the sample, species and count columns by name, wherever
 * they are. Each later record is checked for length, its count cell is parsed, and the sample,
 * species and count go to a TableBuilder, whose finish() produces the table. Columns other than
 * these three are read but not used.
 */
#include "tables/long_table.h"

#include <cstdint>
#include <vector>

#include "data/run_error.h"
#include "tables/column_names.h"
#include "tables/count_cell.h"
#include "tables/delimited_reader.h"

namespace richnull {

namespace {

[[noreturn]] void stop(const std::string& message) { throw RunError(RunError::Problem::table, message); }

// Marks a wanted column not yet seen in the header.
constexpr std::size_t no_column = static_cast<std::size_t>(-1);

struct HeaderColumns {
  std::size_t fields = 0;
  std::array<std::size_t, 3> index{no_column, no_column, no_column};  // of sample, species, count
};

HeaderColumns read_header(DelimitedReader& reader, const LongColumns& names) {
  // The order here fixes index: 0 for the sample, 1 for the species, 2 for the count.
  const std::array<const std::string*, 3> wanted{&names.sample, &names.species, &names.count};
  HeaderColumns header;
  std::string found;
  DelimitedReader::Field field;
  while (reader.next(field)) {
    for (std::size_t k = 0; k < wanted.size(); ++k) {
      if (field.text != *wanted[k]) continue;
      // A wanted name appearing in two header fields fails, naming both columns.
      if (header.index[k] != no_column) {
        stop(where(reader.source(), field.at) + ": the column \"" + *wanted[k] + "\" is named twice (also in column " +
             std::to_string(header.index[k] + 1) + ")");
      }
      header.index[k] = header.fields;
    }
    found += (header.fields > 0 ? ", " : "") + std::string(field.text);
    ++header.fields;
    if (field.last) break;
  }
  // No field means the text is empty.
  if (header.fields == 0) stop(where_line(reader.source(), reader.line()) + ": the table is empty");
  // Only the first missing column is reported, since stop() throws.
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    if (header.index[k] != no_column) continue;
    stop(where_line(reader.source(), 1) + ": no column is named \"" + *wanted[k] + "\" in the header (" + found +
         "); name the sample, species and count columns with --columns");
  }
  return header;
}

}  // namespace

CommunityTable read_long_table(std::streambuf& in, const std::string& source, char separator,
                               const LongColumns& columns) {
  DelimitedReader reader(in, source, separator);
  const HeaderColumns header = read_header(reader, columns);
  TableBuilder builder(source);
  std::vector<DelimitedReader::OwnedField> record;
  while (reader.read_record(record)) {
    // Checked before indexing, so that all three indices lie inside the record.
    check_record_length(record, header.fields, source);
    const DelimitedReader::OwnedField& sample_field = record[header.index[0]];
    const DelimitedReader::OwnedField& species_field = record[header.index[1]];
    const DelimitedReader::OwnedField& count_field = record[header.index[2]];
    const std::int32_t sample = builder.add_sample(sample_field.text, sample_field.at, false);
    const std::int32_t species = builder.add_species(species_field.text, species_field.at, false);
    const CellCount cell = read_count_cell(count_field.text);
    // A bad count stops the reading, naming its position and the sample and species of its row.
    if (cell.problem != CellCount::Problem::none) {
      stop(cell_message(source, count_field.at, sample_field.text, species_field.text,
                        cell_problem(cell.problem, count_field.text)));
    }
    builder.add(sample, species, cell.count, count_field.at);
  }
  // After the last record line() is one past the last line, so this passes the number of the last
  // line read.
  return builder.finish(reader.line() - 1);
}

bool parse_long_columns(const std::string& text, LongColumns& columns) {
  std::vector<std::string> names;
  if (!split_column_names(text, 3, names)) return false;
  columns = {names[0], names[1], names[2]};
  return true;
}

}  // namespace richnull
