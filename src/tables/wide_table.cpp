#include "tables/wide_table.h"

#include <cstdint>
#include <vector>

#include "data/run_error.h"
#include "tables/count_cell.h"
#include "tables/delimited_reader.h"

namespace richnull {

namespace {

[[noreturn]] void stop(const std::string& message) { throw RunError(RunError::Problem::table, message); }

using NamedField = DelimitedReader::OwnedField;

// A wide table: one record per row, sample or species, and one column per the other.
class WideReader {
 public:
  WideReader(std::streambuf& in, const std::string& source, char separator, bool species_rows)
      : reader_(in, source, separator), builder_(source), species_rows_(species_rows) {}

  CommunityTable read();

 private:
  std::vector<NamedField> read_record();
  void add_columns(const std::vector<NamedField>& header, std::size_t first);
  // A data record whose name field has been read: its cells, checked against the header.
  void read_row(const DelimitedReader::Field& name);
  void read_first_row(const std::vector<NamedField>& fields);
  void add_cell(std::int32_t row, std::uint64_t column, std::int64_t count, TextPosition at);
  void add_text_cell(std::int32_t row, const DelimitedReader::Field& field);
  std::int32_t add_row_name(const std::string& name, TextPosition at) {
    return species_rows_ ? builder_.add_species(name, at, true) : builder_.add_sample(name, at, true);
  }
  const char* row_kind() const { return species_rows_ ? "species" : "sample"; }
  const char* column_kind() const { return species_rows_ ? "samples" : "species"; }
  std::string cell_names(std::int32_t row, std::uint64_t column, TextPosition at, const std::string& what) const;
  [[noreturn]] void too_many(std::int32_t row, TextPosition at) const;
  [[noreturn]] void too_few(std::int32_t row, TextPosition at, std::uint64_t fields) const;

  DelimitedReader reader_;
  TableBuilder builder_;
  bool species_rows_;
  std::uint64_t fields_ = 0;  // per record: the row's name and one per column
};

std::vector<NamedField> WideReader::read_record() {
  std::vector<NamedField> fields;
  reader_.read_record(fields);
  return fields;
}

void WideReader::add_columns(const std::vector<NamedField>& header, std::size_t first) {
  for (std::size_t k = first; k < header.size(); ++k) {
    if (species_rows_) {
      builder_.add_sample(header[k].text, header[k].at, true);
    } else {
      builder_.add_species(header[k].text, header[k].at, true);
    }
  }
  fields_ = header.size() - first + 1;
}

std::string WideReader::cell_names(std::int32_t row, std::uint64_t column, TextPosition at,
                                   const std::string& what) const {
  const auto other = static_cast<std::int32_t>(column - 2);
  const std::string& sample = species_rows_ ? builder_.sample_name(other) : builder_.sample_name(row);
  const std::string& species = species_rows_ ? builder_.species_name(row) : builder_.species_name(other);
  return cell_message(reader_.source(), at, sample, species, what);
}

void WideReader::too_many(std::int32_t row, TextPosition at) const {
  const std::string& name = species_rows_ ? builder_.species_name(row) : builder_.sample_name(row);
  stop(where(reader_.source(), at) + ": the row of " + row_kind() + " \"" + name + "\" has more cells than the " +
       std::to_string(fields_ - 1) + " " + column_kind() + " of the header");
}

void WideReader::too_few(std::int32_t row, TextPosition at, std::uint64_t fields) const {
  const std::string& name = species_rows_ ? builder_.species_name(row) : builder_.sample_name(row);
  stop(where(reader_.source(), at) + ": the row of " + row_kind() + " \"" + name + "\" ends after " +
       std::to_string(fields - 1) + (fields == 2 ? " cell" : " cells") + "; the header names " +
       std::to_string(fields_ - 1) + " " + column_kind());
}

void WideReader::add_cell(std::int32_t row, std::uint64_t column, std::int64_t count, TextPosition at) {
  const auto other = static_cast<std::int32_t>(column - 2);
  if (species_rows_) {
    builder_.add(other, row, count, at);
  } else {
    builder_.add(row, other, count, at);
  }
}

void WideReader::add_text_cell(std::int32_t row, const DelimitedReader::Field& field) {
  if (field.at.column > fields_) too_many(row, field.at);
  const CellCount cell = read_count_cell(field.text);
  if (cell.problem != CellCount::Problem::none) {
    stop(cell_names(row, field.at.column, field.at, cell_problem(cell.problem, field.text)));
  }
  add_cell(row, field.at.column, cell.count, field.at);
}

void WideReader::read_row(const DelimitedReader::Field& name) {
  const std::int32_t row = add_row_name(std::string(name.text), name.at);
  TextPosition last = name.at;
  if (!name.last) {
    // The line of the fields that the fast path reads, which hold no line break.
    std::uint64_t line = name.at.line;
    last.column = reader_.read_counts(
        [&](std::uint64_t column, std::int64_t count) {
          if (column > fields_) too_many(row, {line, fields_ + 1});
          add_cell(row, column, count, {line, column});
        },
        [&](const DelimitedReader::Field& field) {
          line = field.at.line;
          add_text_cell(row, field);
        });
    last.line = line;
  }
  if (last.column > fields_) too_many(row, {last.line, fields_ + 1});
  if (last.column < fields_) too_few(row, last, last.column);
}

void WideReader::read_first_row(const std::vector<NamedField>& fields) {
  const std::int32_t row = add_row_name(fields.front().text, fields.front().at);
  for (std::size_t k = 1; k < fields.size(); ++k) {
    DelimitedReader::Field field;
    field.text = fields[k].text;
    field.at = fields[k].at;
    add_text_cell(row, field);
  }
  if (fields.back().at.column < fields_) too_few(row, fields.back().at, fields.back().at.column);
}

CommunityTable WideReader::read() {
  const std::vector<NamedField> header = read_record();
  if (header.empty()) stop(where_line(reader_.source(), reader_.line()) + ": the table is empty");
  const std::vector<NamedField> first = read_record();
  // Rows one field longer than the header: the header has no top-left cell.
  const bool top_left = first.size() != header.size() + 1;
  add_columns(header, top_left ? 1 : 0);
  if (fields_ == 1) {
    stop(where_line(reader_.source(), header.front().at.line) + ": the header names no " + column_kind());
  }
  if (!first.empty()) read_first_row(first);
  DelimitedReader::Field name;
  while (reader_.next(name)) read_row(name);
  return builder_.finish(reader_.line() - 1);
}

}  // namespace

CommunityTable read_sites_rows(std::streambuf& in, const std::string& source, char separator) {
  return WideReader(in, source, separator, false).read();
}

CommunityTable read_species_rows(std::streambuf& in, const std::string& source, char separator) {
  return WideReader(in, source, separator, true).read();
}

}  // namespace richnull
