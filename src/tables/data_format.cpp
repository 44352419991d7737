#include "tables/data_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace richnull {

namespace {

constexpr std::array<std::pair<DataFormat, const char*>, 4> names{{
    {DataFormat::plain, "plain"},
    {DataFormat::sites_rows, "sites-rows"},
    {DataFormat::species_rows, "species-rows"},
    {DataFormat::long_table, "long"},
}};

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
  return "detect";
}

char separator_from_name(const std::string& filename) {
  if (ends_with(filename, ".csv")) return ',';
  if (ends_with(filename, ".tsv") || ends_with(filename, ".tab")) return '\t';
  return 0;
}

char parse_separator(const std::string& text) {
  if (text == "tab" || text == "\\t") return '\t';
  if (text.size() != 1) return 0;
  const char c = text.front();
  return c == '"' || c == '\n' || c == '\r' || c == '\0' ? '\0' : c;
}

bool starts_like_plain_data(std::string_view text) {
  std::array<std::string_view, 2> words;
  std::size_t found = 0;
  std::size_t i = 0;
  while (found < words.size()) {
    while (i < text.size() && space(text[i])) ++i;
    if (i == text.size()) break;
    const std::size_t start = i;
    while (i < text.size() && !space(text[i])) ++i;
    words[found++] = text.substr(start, i - start);
  }
  if (found == 0) return false;
  if (words[0] == "samples" || words[0] == "species" || words[0] == "groups") return true;
  if (found < 2 || (words[1] != "groups" && words[1] != "species")) return false;
  const std::string_view first_line = text.substr(0, text.find_first_of("\r\n"));
  return first_line.find_first_of(",\t\"") == std::string_view::npos;
}

}  // namespace richnull
