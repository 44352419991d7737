#include "results/richness_table.h"

#include <charconv>
#include <istream>

#include "data/run_error.h"
#include "results/richness_header.h"

namespace richnull {

namespace {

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

bool next_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

std::uint64_t read_richness_table(std::istream& in, const std::string& source,
                                  const std::vector<RichnessColumn>& columns, std::int32_t max_richness,
                                  const std::function<void(const std::vector<std::int32_t>&)>& on_row) {
  std::string line;
  if (!next_line(in, line)) throw RunError(RunError::Problem::input_file, source + " is empty");
  check_header(split_fields(line), columns, source);

  std::vector<std::int32_t> row(columns.size());
  std::uint64_t rows = 0;
  for (std::uint64_t line_number = 2; next_line(in, line); ++line_number) {
    const std::vector<std::string> fields = split_fields(line);
    const std::string where = source + ", line " + std::to_string(line_number);
    if (fields.size() != columns.size()) {
      throw RunError(RunError::Problem::input_file, where + ": expected " + std::to_string(columns.size()) +
                                                        " counts, found " + std::to_string(fields.size()));
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::string& field = fields[i];
      const std::string place = where + ", column " + std::to_string(i + 1) + " (" + columns[i].name + "): ";
      std::int32_t count = 0;
      const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), count);
      if (field.front() == '-' || error != std::errc() || end != field.data() + field.size()) {
        // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once, the throw ends the loop
        throw RunError(RunError::Problem::input_file, place + "\"" + field + "\" is not a count");
      }
      if (count > max_richness) {
        throw RunError(RunError::Problem::input_file, place + std::to_string(count) + " is more than the " +
                                                          std::to_string(max_richness) +
                                                          " species with individuals in the data set");
      }
      row[i] = count;
    }
    on_row(row);
    ++rows;
  }
  if (in.bad()) throw RunError(RunError::Problem::input_file, source + ": reading failed");
  return rows;
}

}  // namespace richnull
