#include "tables/wide_table.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/run_error.h"
#include "tables/count_cell.h"
#include "tables/delimited_reader.h"

namespace richnull {

namespace {

[[noreturn]] void stop(const std::string& message) { throw RunError(RunError::Problem::table, message); }

using NamedField = DelimitedReader::OwnedField;

// A field of a table's first data row: a count read as a number, or any other field in
// full (text set).
struct FirstRowField {
  TextPosition at;
  std::int64_t count = 0;
  std::optional<std::string> text;
};

// A wide table: one record per row, sample or species, and one column per the other.
class WideReader {
 public:
  WideReader(std::streambuf& in, const std::string& source, char separator, bool species_rows, bool qiime = false)
      : reader_(in, source, separator), builder_(source), species_rows_(species_rows), qiime_(qiime) {}

  CommunityTable read();

 private:
  std::vector<NamedField> read_record();
  std::vector<NamedField> read_header();
  void add_columns(const std::vector<NamedField>& header, std::size_t first);
  // A data record whose name field has been read: its cells, checked against the header.
  void read_row(const DelimitedReader::Field& name);
  // The first data record, whose length tells how to read the header: its fields are
  // kept until then, its counts only as numbers.
  struct FirstRow {
    DelimitedReader::OwnedField name;
    std::vector<FirstRowField> fields;
    TextPosition last;  // the last field
  };
  FirstRow read_first_row();
  void add_first_row(const FirstRow& first);
  void add_cell(std::int32_t row, std::uint64_t column, std::int64_t count, TextPosition at);
  void add_text_cell(std::int32_t row, const DelimitedReader::Field& field);
  std::int32_t add_row_name(const std::string& name, TextPosition at) {
    return species_rows_ ? builder_.add_species(name, at, true) : builder_.add_sample(name, at, true);
  }
  const char* row_kind() const { return species_rows_ ? "species" : "sample"; }
  const char* column_kind() const { return species_rows_ ? "samples" : "species"; }
  std::string cell_names(std::int32_t row, std::uint64_t column, TextPosition at, const std::string& what) const;
  // "3 samples", or "3 samples and the taxonomy": the columns the header names.
  std::string header_columns() const;
  [[noreturn]] void too_many(std::int32_t row, TextPosition at) const;
  [[noreturn]] void too_few(std::int32_t row, TextPosition at, std::uint64_t fields) const;

  DelimitedReader reader_;
  TableBuilder builder_;
  bool species_rows_;
  bool qiime_;                  // a QIIME table: comment lines first, perhaps a taxonomy column
  std::uint64_t fields_ = 0;    // per record: the row's name and one per column
  std::uint64_t taxonomy_ = 0;  // the column of a QIIME table's taxonomy, which is skipped; 0: none
};

bool taxonomy_name(const std::string& name) {
  std::string lower;
  for (const char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "taxonomy" || lower == "consensus lineage";
}

std::vector<NamedField> WideReader::read_record() {
  std::vector<NamedField> fields;
  reader_.read_record(fields);
  return fields;
}

// A QIIME table's comment lines ("# Constructed from biom file") come before its header,
// which starts with "#OTU ID".
std::vector<NamedField> WideReader::read_header() {
  std::vector<NamedField> header = read_record();
  if (!qiime_) return header;
  while (!header.empty() && header.front().text.starts_with('#') && header.front().text != "#OTU ID" &&
         header.front().text != "#OTU_ID") {
    header = read_record();
  }
  if (header.empty()) stop(where_line(reader_.source(), reader_.line()) + ": the table has no \"#OTU ID\" header");
  if (header.size() > 2 && taxonomy_name(header.back().text)) taxonomy_ = header.size();
  return header;
}

void WideReader::add_columns(const std::vector<NamedField>& header, std::size_t first) {
  const std::size_t columns = header.size() - first;
  builder_.reserve_names(species_rows_ ? columns : 0, species_rows_ ? 0 : columns, true);
  for (std::size_t k = first; k < header.size(); ++k) {
    if (k + 1 == taxonomy_) continue;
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
       header_columns() + " of the header");
}

void WideReader::too_few(std::int32_t row, TextPosition at, std::uint64_t fields) const {
  const std::string& name = species_rows_ ? builder_.species_name(row) : builder_.sample_name(row);
  stop(where(reader_.source(), at) + ": the row of " + row_kind() + " \"" + name + "\" ends after " +
       std::to_string(fields - 1) + (fields == 2 ? " cell" : " cells") + "; the header names " + header_columns());
}

std::string WideReader::header_columns() const {
  std::string text = std::to_string(fields_ - 1 - (taxonomy_ != 0 ? 1 : 0)) + " " + column_kind();
  if (taxonomy_ != 0) text += " and the taxonomy";
  return text;
}

void WideReader::add_cell(std::int32_t row, std::uint64_t column, std::int64_t count, TextPosition at) {
  if (column == taxonomy_) return;
  const auto other = static_cast<std::int32_t>(column - 2);
  if (species_rows_) {
    builder_.add(other, row, count, at);
  } else {
    builder_.add(row, other, count, at);
  }
}

void WideReader::add_text_cell(std::int32_t row, const DelimitedReader::Field& field) {
  if (field.at.column > fields_) too_many(row, field.at);
  if (field.at.column == taxonomy_) return;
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

WideReader::FirstRow WideReader::read_first_row() {
  FirstRow first;
  DelimitedReader::Field name;
  if (!reader_.next(name)) return first;
  first.name = {std::string(name.text), name.quoted, name.at};
  first.last = name.at;
  if (name.last) return first;
  std::uint64_t line = name.at.line;
  first.last.column = reader_.read_counts(
      [&](std::uint64_t column, std::int64_t count) {
        first.fields.push_back({{line, column}, count, {}});
      },
      [&](const DelimitedReader::Field& field) {
        line = field.at.line;
        first.fields.push_back({field.at, 0, std::string(field.text)});
      });
  first.last.line = line;
  return first;
}

void WideReader::add_first_row(const FirstRow& first) {
  const std::int32_t row = add_row_name(first.name.text, first.name.at);
  for (const FirstRowField& cell : first.fields) {
    if (cell.text) {
      DelimitedReader::Field field;
      field.text = *cell.text;
      field.at = cell.at;
      add_text_cell(row, field);
      continue;
    }
    if (cell.at.column > fields_) too_many(row, {cell.at.line, fields_ + 1});
    add_cell(row, cell.at.column, cell.count, cell.at);
  }
  if (first.last.column > fields_) too_many(row, {first.last.line, fields_ + 1});
  if (first.last.column < fields_) too_few(row, first.last, first.last.column);
}

CommunityTable WideReader::read() {
  {
    // The header is held only until its names are the builder's.
    const std::vector<NamedField> header = read_header();
    if (header.empty()) stop(where_line(reader_.source(), reader_.line()) + ": the table is empty");
    const FirstRow first = read_first_row();
    // Rows one field longer than the header: the header has no top-left cell.
    const bool top_left = qiime_ || first.last.column != header.size() + 1;
    add_columns(header, top_left ? 1 : 0);
    if (fields_ == 1) {
      stop(where_line(reader_.source(), header.front().at.line) + ": the header names no " + column_kind());
    }
    if (first.last.column > 0) add_first_row(first);
  }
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

CommunityTable read_qiime_table(std::streambuf& in, const std::string& source) {
  return WideReader(in, source, '\t', true, true).read();
}

}  // namespace richnull
