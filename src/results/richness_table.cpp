/*
 * Reads results tables, calling on_row once for each row with a reused vector of counts and
 * returning how many rows there were. Blank-separated text is read line by line through next_line
 * and split_fields, with its header checked by check_header. .csv and .tsv text is read record by
 * record through DelimitedReader and checked against the label form of header_words. Both paths
 * pass each row through read_counts, so every row has one count per column and each count lies in
 * 0 to max_richness.
 */
#include "results/richness_table.h"

#include <charconv>
#include <ios>
#include <istream>
#include <string_view>

#include "data/limits.h"
#include "data/run_error.h"
#include "results/richness_header.h"
#include "tables/delimited_reader.h"

namespace richnull {

namespace {

// Splits on runs of spaces and tabs, so leading, trailing and repeated blanks give no empty
// fields: "  3\t 5 " gives {"3", "5"}, and an all-blank line gives none.
std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
    fields.push_back(line.substr(start, end - start));
    at = end;
  }
  return fields;
}

// The next line without its line break, nor a carriage return before it; false at the
// end. A line beyond any row's length means the file is something else, read no further.
bool next_line(std::istream& in, std::string& line, const std::string& source, std::uint64_t line_number) {
  using Traits = std::streambuf::traits_type;
  // Reads from the stream buffer one character at a time, so the length limit is checked before an
  // overlong line is stored whole.
  std::streambuf& text = *in.rdbuf();
  line.clear();
  Traits::int_type c = text.sbumpc();
  if (c == Traits::eof()) return false;
  for (; c != Traits::eof() && c != '\n'; c = text.sbumpc()) {
    // The check comes before the push, so a line of exactly max_line_length characters passes and
    // the next character throws.
    if (line.size() == max_line_length) {
      throw RunError(RunError::Problem::input_file, source + ", line " + std::to_string(line_number) +
                                                        ": longer than " + std::to_string(max_line_length) +
                                                        " characters; is it a results file?");
    }
    line.push_back(Traits::to_char_type(c));
  }
  // Only a single carriage return just before the break is dropped, so CRLF endings read the same
  // as LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// Reads the counts of one row into row; at_line names the line, words the columns.
void read_counts(const std::vector<std::string>& fields, const std::string& at_line,
                 const std::vector<std::string>& words, std::int32_t max_richness, std::vector<std::int32_t>& row) {
  // The field count must equal the column count exactly, and a short or long row is refused before
  // any count is parsed.
  if (fields.size() != words.size()) {
    throw RunError(RunError::Problem::input_file, at_line + ": expected " + std::to_string(words.size()) +
                                                      " counts, found " + std::to_string(fields.size()));
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string& field = fields[i];
    std::string place = at_line;
    place.append(", column ").append(std::to_string(i + 1)).append(" (").append(words[i]).append("): ");
    std::int32_t count = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), count);
    // from_chars accepts a leading minus for a signed type, so '-' is refused separately. "+3"
    // fails inside from_chars, "3x" fails because end stops short, and a value too large for int32
    // sets an error.
    if (field.empty() || field.front() == '-' || error != std::errc() || end != field.data() + field.size()) {
      throw RunError(RunError::Problem::input_file, place.append("\"").append(field).append("\" is not a count"));
    }
    // A count may equal max_richness but not exceed it: with 12 species, 12 passes and 13 throws.
    if (count > max_richness) {
      throw RunError(RunError::Problem::input_file, place + std::to_string(count) + " is more than the " +
                                                        std::to_string(max_richness) +
                                                        " species with individuals in the data set");
    }
    row[i] = count;
  }
}

std::uint64_t read_rows(std::istream& in, const std::string& source, const std::vector<RichnessColumn>& columns,
                        std::int32_t max_richness, std::uint64_t first_line,
                        const std::function<void(const std::vector<std::int32_t>&)>& on_row) {
  std::string line;
  const std::vector<std::string> words = header_words(columns, false);
  // A single buffer serves all rows and is overwritten by each one, so on_row must copy anything
  // it keeps. A row that throws partway never reaches on_row.
  std::vector<std::int32_t> row(columns.size());
  std::uint64_t rows = 0;
  std::uint64_t first_blank = 0;  // blank lines are accepted after the last row only
  for (std::uint64_t line_number = first_line; next_line(in, line, source, line_number); ++line_number) {
    const std::vector<std::string> fields = split_fields(line);
    // Without columns every row is blank.
    if (fields.empty() && !columns.empty()) {
      if (first_blank == 0) first_blank = line_number;
      continue;
    }
    if (first_blank != 0) {
      throw RunError(RunError::Problem::input_file,
                     source + ", line " + std::to_string(first_blank) + ": a blank line before the last row");
    }
    read_counts(fields, source + ", line " + std::to_string(line_number), words, max_richness, row);
    on_row(row);
    ++rows;
  }
  return rows;
}

std::uint64_t read_header_and_rows(std::istream& in, const std::string& source,
                                   const std::vector<RichnessColumn>& columns, std::int32_t max_richness,
                                   const std::function<void(const std::vector<std::int32_t>&)>& on_row) {
  std::string line;
  // Input with no header at all is an error, while a header with no rows returns 0.
  if (!next_line(in, line, source, 1)) throw RunError(RunError::Problem::input_file, source + " is empty");
  check_header(split_fields(line), columns, source);
  return read_rows(in, source, columns, max_richness, 2, on_row);
}

// A file stream reports a failed read (a folder, a bad disk) by throwing.
template <class Read>
std::uint64_t reporting_read_errors(const std::string& source, const Read& read) {
  // Only ios_base::failure is converted here, and a RunError raised while reading passes through
  // unchanged.
  try {
    return read();
  } catch (const std::ios_base::failure& failure) {
    throw RunError(RunError::Problem::input_file, "cannot read " + source + ": " + failure.code().message());
  }
}

// A .csv or .tsv results file, its header first when it has one.
std::uint64_t read_delimited(std::istream& in, const std::string& source, const std::vector<RichnessColumn>& columns,
                             char separator, std::int32_t max_richness, bool with_header,
                             const std::function<void(const std::vector<std::int32_t>&)>& on_row) {
  DelimitedReader reader(*in.rdbuf(), source, separator);
  std::vector<DelimitedReader::OwnedField> record;
  std::vector<std::string> fields;
  const auto texts = [&fields, &record] {
    fields.clear();
    fields.reserve(record.size());
    for (const DelimitedReader::OwnedField& field : record) fields.push_back(field.text);
  };
  // The label form of the header words both checks the header and names the column in count
  // errors.
  const std::vector<std::string> expected = header_words(columns, true);
  if (with_header) {
    if (!reader.read_record(record)) throw RunError(RunError::Problem::input_file, source + " is empty");
    texts();
    check_header(fields, expected, source);
  }

  std::vector<std::int32_t> row(columns.size());
  std::uint64_t rows = 0;
  // Unlike read_rows, this loop has no blank-line rule: every record the reader returns is read as
  // a row.
  while (reader.read_record(record)) {
    texts();
    read_counts(fields, source + ", line " + std::to_string(record.front().at.line), expected, max_richness, row);
    on_row(row);
    ++rows;
  }
  return rows;
}

}  // namespace

std::uint64_t read_richness_table(std::istream& in, const std::string& source,
                                  const std::vector<RichnessColumn>& columns, std::int32_t max_richness,
                                  const std::function<void(const std::vector<std::int32_t>&)>& on_row) {
  return reporting_read_errors(source, [&] { return read_header_and_rows(in, source, columns, max_richness, on_row); });
}

std::uint64_t read_richness_rows(std::istream& in, const std::string& source,
                                 const std::vector<RichnessColumn>& columns, std::int32_t max_richness,
                                 const std::function<void(const std::vector<std::int32_t>&)>& on_row) {
  return reporting_read_errors(source, [&] { return read_rows(in, source, columns, max_richness, 1, on_row); });
}

std::uint64_t read_delimited_richness_table(std::istream& in, const std::string& source,
                                            const std::vector<RichnessColumn>& columns, char separator,
                                            std::int32_t max_richness,
                                            const std::function<void(const std::vector<std::int32_t>&)>& on_row) {
  return read_delimited(in, source, columns, separator, max_richness, true, on_row);
}

std::uint64_t read_delimited_richness_rows(std::istream& in, const std::string& source,
                                           const std::vector<RichnessColumn>& columns, char separator,
                                           std::int32_t max_richness,
                                           const std::function<void(const std::vector<std::int32_t>&)>& on_row) {
  // The same reader without a header record, for a part after the first.
  return read_delimited(in, source, columns, separator, max_richness, false, on_row);
}

}  // namespace richnull
