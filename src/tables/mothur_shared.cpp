/*
 * Reads a mothur shared file: tab-separated text with a header of label, Group, numOtus and then
 * one column per OTU, followed by one row per label and sample. read_header makes the header's
 * OTUs the species. read() then takes each row's label: with no label requested, every row must
 * carry the first one; with one requested, rows of other labels are skipped. read_row checks
 * numOtus against the header and passes the counts through read_counts, with add_count rejecting
 * cells beyond the header's last column.
 */
#include "tables/mothur_shared.h"

#include <array>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "data/run_error.h"
#include "tables/count_cell.h"
#include "tables/delimited_reader.h"

namespace richnull {

namespace {

[[noreturn]] void stop(const std::string& message) { throw RunError(RunError::Problem::table, message); }

// The columns before the OTUs.
constexpr std::uint64_t leading_columns = 3;

class SharedReader {
 public:
  SharedReader(std::streambuf& in, const std::string& source, std::string label)
      : reader_(in, source, '\t'), builder_(source), label_(std::move(label)) {}

  CommunityTable read();

 private:
  void read_header();
  // The rest of a row after its label: its sample, the number of OTUs and the counts.
  void read_row(const DelimitedReader::Field& label);
  void skip_row(const DelimitedReader::Field& label);
  void add_count(std::int32_t sample, std::uint64_t column, std::int64_t count, TextPosition at);
  const std::string& source() const { return reader_.source(); }

  DelimitedReader reader_;
  TableBuilder builder_;
  std::string label_;  // the one to read; empty: the file's only one
  std::string first_label_;
  std::uint64_t first_label_line_ = 0;
  std::set<std::string> labels_;  // every label of the file
  // The number of header fields, which is also the column of the last cell in a complete row.
  std::uint64_t fields_ = 0;
};

void SharedReader::read_header() {
  std::vector<DelimitedReader::OwnedField> header;
  // The result is not checked: without a header the record is empty, and the first check below
  // fails.
  reader_.read_record(header);
  const std::array<const char*, leading_columns> names{"label", "Group", "numOtus"};
  for (std::uint64_t k = 0; k < leading_columns; ++k) {
    if (header.size() <= k || header[k].text != names[k]) {
      stop(where_line(source(), 1) + ": a mothur shared file's header starts with label, Group and numOtus");
    }
  }
  for (std::size_t k = leading_columns; k < header.size(); ++k) {
    builder_.add_species(header[k].text, header[k].at, true);
  }
  if (header.size() == leading_columns) stop(where_line(source(), 1) + ": the header names no OTUs");
  fields_ = header.size();
}

void SharedReader::add_count(std::int32_t sample, std::uint64_t column, std::int64_t count, TextPosition at) {
  // With 3 OTUs, fields_ is 6, so a cell in column 7 fails here.
  if (column > fields_) {
    stop(where(source(), at) + ": the row of sample \"" + builder_.sample_name(sample) + "\" has more cells than the " +
         std::to_string(fields_ - leading_columns) + " OTUs of the header");
  }
  // Converts a 1-based column to the OTU index: column 4 gives 0.
  builder_.add(sample, static_cast<std::int32_t>(column - leading_columns - 1), count, at);
}

void SharedReader::skip_row(const DelimitedReader::Field& label) {
  DelimitedReader::Field field = label;
  // Reads the remaining fields of the row, up to its last one or the end of the text.
  while (!field.last && reader_.next(field)) {
  }
}

void SharedReader::read_row(const DelimitedReader::Field& label) {
  DelimitedReader::Field field;
  // The label's last flag means the row holds nothing else.
  if (label.last || !reader_.next(field)) stop(where(source(), label.at) + ": the row ends after its label");
  const std::int32_t sample = builder_.add_sample(std::string(field.text), field.at, true);
  const std::string sample_name(field.text);
  const TextPosition sample_at = field.at;
  if (field.last || !reader_.next(field)) stop(where(source(), sample_at) + ": the row ends after its sample name");
  const CellCount otus = read_count_cell(field.text);
  // numOtus must be the header's OTU count exactly: with 3 OTUs only a count of 3 passes.
  if (otus.problem != CellCount::Problem::none || otus.count != static_cast<std::int64_t>(fields_ - leading_columns)) {
    stop(where(source(), field.at) + ": numOtus is \"" + std::string(field.text) + "\"; the header names " +
         std::to_string(fields_ - leading_columns) + " OTUs");
  }
  std::uint64_t line = field.at.line;
  std::uint64_t last = field.at.column;
  if (!field.last) {
    // read_counts passes plain non-zero counts straight to the first lambda, drops plain zeros,
    // and hands every other cell to the second.
    last = reader_.read_counts(
        [&](std::uint64_t column, std::int64_t count) {
          add_count(sample, column, count, {line, column});
        },
        [&](const DelimitedReader::Field& cell) {
          line = cell.at.line;
          // A cell beyond the header fails as an extra cell before its text is parsed.
          if (cell.at.column > fields_) add_count(sample, cell.at.column, 0, cell.at);
          const CellCount value = read_count_cell(cell.text);
          if (value.problem != CellCount::Problem::none) {
            const auto otu = static_cast<std::int32_t>(cell.at.column - leading_columns - 1);
            stop(cell_message(source(), cell.at, sample_name, builder_.species_name(otu),
                              cell_problem(value.problem, cell.text)));
          }
          add_count(sample, cell.at.column, value.count, cell.at);
        });
  }
  // A plain 0 beyond the header reaches no lambda, so the last column catches it: with 2 OTUs,
  // fields_ is 5, and a trailing third cell of 0 gives last 6.
  if (last > fields_) add_count(sample, last, 0, {line, last});
  // Fewer cells than the header fails, giving how many OTUs were read.
  if (last < fields_) {
    stop(where(source(), {line, last}) + ": the row of sample \"" + sample_name + "\" ends after " +
         std::to_string(last - leading_columns) + " of the " + std::to_string(fields_ - leading_columns) + " OTUs");
  }
}

CommunityTable SharedReader::read() {
  read_header();
  DelimitedReader::Field label;
  while (reader_.next(label)) {
    const std::string name(label.text);
    labels_.insert(name);
    // With no label requested, the first label seen becomes the only one allowed.
    if (label_.empty() && first_label_.empty()) {
      first_label_ = name;
      first_label_line_ = label.at.line;
    }
    if (label_.empty() && name != first_label_) {
      stop(where(source(), label.at) + ": a second label, \"" + name + "\" (the first, \"" + first_label_ +
           "\", is at line " + std::to_string(first_label_line_) +
           "): the file holds a table per label; pick one with --label");
    }
    // Rows of other labels are read through but give no sample.
    if (!label_.empty() && name != label_) {
      skip_row(label);
      continue;
    }
    read_row(label);
  }
  // No sample means no row had the requested label; the labels found are listed in sorted order,
  // as a std::set keeps them.
  if (!label_.empty() && builder_.samples() == 0) {
    std::string known;
    for (const std::string& name : labels_) known += (known.empty() ? "\"" : ", \"") + name + "\"";
    stop(source() + ": no row has the label \"" + label_ + "\"" +
         (known.empty() ? std::string() : "; the file's labels are " + known));
  }
  return builder_.finish(reader_.line() - 1);
}

}  // namespace

CommunityTable read_mothur_shared(std::streambuf& in, const std::string& source, const std::string& label) {
  return SharedReader(in, source, label).read();
}

// A shared file is recognised by the first three names of its header at the very start of the
// text.
bool starts_like_mothur_shared(const std::string& start) { return start.starts_with("label\tGroup\tnumOtus"); }

}  // namespace richnull
