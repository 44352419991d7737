/*
 * Maps data format names to DataFormat values and back, and guesses a file's format and separator
 * from its name and first bytes. One table of value and name pairs serves parsing, printing,
 * listing and the nearest-name suggestion. detect_format tries the file name's ending first, then
 * fixed leading bytes, then known header text, then the plain-data test, and otherwise returns
 * detect. wrong_separator explains a header that lacks the chosen separator.
 */
#include "tables/data_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "data/edit_distance.h"

namespace richnull {

namespace {

constexpr std::array<std::pair<DataFormat, const char*>, 8> names{{
    {DataFormat::plain, "plain"},
    {DataFormat::sites_rows, "sites-rows"},
    {DataFormat::species_rows, "species-rows"},
    {DataFormat::long_table, "long"},
    {DataFormat::qiime_tsv, "qiime-tsv"},
    {DataFormat::mothur_shared, "mothur-shared"},
    {DataFormat::biom, "biom"},
    {DataFormat::qza, "qza"},
}};

// Only the name's characters are lowercased, so the ending must be written in lower case;
// "DATA.CSV" then ends with ".csv".
bool ends_with(const std::string& name, std::string_view ending) {
  if (name.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), name.end() - static_cast<std::ptrdiff_t>(ending.size()),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

bool parse_data_format(const std::string& name, DataFormat& format) {
  for (const auto& [value, text] : names) {
    if (name == text) {
      format = value;
      return true;
    }
  }
  return false;
}

const char* data_format_name(DataFormat format) {
  for (const auto& [value, text] : names) {
    if (value == format) return text;
  }
  // A value absent from the table, detect among them, prints as "detect".
  return "detect";
}

std::string uncompressed_name(const std::string& filename) {
  // ".gz" in any case is cut off, so "x.tsv.gz" gives "x.tsv" for the checks that follow.
  return ends_with(filename, ".gz") ? filename.substr(0, filename.size() - 3) : filename;
}

std::vector<std::string> data_format_names() {
  std::vector<std::string> list;
  list.reserve(names.size());
  for (const auto& [value, text] : names) list.emplace_back(text);
  return list;
}

std::string_view nearest_format_name(const std::string& name) {
  // The search starts from the first entry and replaces it only on a strictly smaller distance, so
  // ties go to the name earlier in the table.
  std::string_view nearest = names[0].second;
  std::size_t best = edit_distance(name, nearest);
  for (const auto& [value, text] : names) {
    const std::string_view candidate = text;
    const std::size_t distance = edit_distance(name, candidate);
    if (distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

char separator_from_name(const std::string& filename) {
  const std::string name = uncompressed_name(filename);
  if (ends_with(name, ".csv")) return ',';
  if (ends_with(name, ".tsv") || ends_with(name, ".tab")) return '\t';
  return 0;
}

char parse_separator(const std::string& text) {
  if (text == "tab" || text == "\\t") return '\t';
  if (text.size() != 1) return 0;
  const char c = text.front();
  // The reader opens quoted fields with a quote and ends records at line breaks, so these
  // characters give 0 like any other unusable text.
  return c == '"' || c == '\n' || c == '\r' || c == '\0' ? '\0' : c;
}

bool starts_like_plain_data(std::string_view text) {
  std::array<std::string_view, 2> words;
  std::size_t found = 0;
  std::size_t i = 0;
  // Reads at most two words split by any ASCII whitespace and stops early at the text's end.
  while (found < words.size()) {
    while (i < text.size() && space(text[i])) ++i;
    if (i == text.size()) break;
    const std::size_t start = i;
    while (i < text.size() && !space(text[i])) ++i;
    words[found++] = text.substr(start, i - start);
  }
  if (found == 0) return false;
  if (words[0] == "samples" || words[0] == "species" || words[0] == "groups") return true;
  // A second word "groups" or "species" counts only when the first line has no comma, tab or
  // quote; "site species n" passes, "id\tspecies" does not.
  if (found < 2 || (words[1] != "groups" && words[1] != "species")) return false;
  const std::string_view first_line = text.substr(0, text.find_first_of("\r\n"));
  return first_line.find_first_of(",\t\"") == std::string_view::npos;
}

std::string wrong_separator(std::string_view start, char separator) {
  const std::string_view line = start.substr(0, start.find_first_of("\r\n"));
  // When the first line holds the separator, nothing is reported. Otherwise tabs, then semicolons,
  // then commas are looked for, each skipped when it is the separator itself.
  if (line.find(separator) != std::string_view::npos) return {};
  const std::string expected = separator == ',' ? "comma" : separator == '\t' ? "tab" : std::string(1, separator);
  if (separator != '\t' && line.find('\t') != std::string_view::npos) {
    return "the header holds tabs and no " + expected + ": give --sep tab";
  }
  if (separator != ';' && line.find(';') != std::string_view::npos) {
    return "the header holds semicolons and no " + expected + ": give --sep ';'";
  }
  if (separator != ',' && line.find(',') != std::string_view::npos) {
    return "the header holds commas and no " + expected + ": give --sep ,";
  }
  return {};
}

DataFormat detect_format(const std::string& filename, std::string_view start) {
  const std::string name = uncompressed_name(filename);
  // The name is checked before the content, so a file named .biom is taken as BIOM whatever it
  // holds.
  if (ends_with(name, ".biom")) return DataFormat::biom;
  if (ends_with(name, ".qza")) return DataFormat::qza;
  if (start.starts_with("\x89HDF\r\n\x1a\n")) return DataFormat::biom;
  if (start.starts_with("PK\x03\x04")) return DataFormat::qza;
  if (start.starts_with("# Constructed from biom file") || start.starts_with("#OTU ID")) return DataFormat::qiime_tsv;
  if (start.starts_with("label\tGroup\tnumOtus")) return DataFormat::mothur_shared;
  // The plain-data test runs before the brace check, and the brace is looked for only after
  // leading spaces, tabs and line breaks.
  if (starts_like_plain_data(start)) return DataFormat::plain;
  const std::size_t first = start.find_first_not_of(" \t\r\n");
  // BIOM 1.0 is a JSON object; no other format starts with a brace.
  if (first != std::string_view::npos && start[first] == '{') return DataFormat::biom;
  return DataFormat::detect;
}

}  // namespace richnull
