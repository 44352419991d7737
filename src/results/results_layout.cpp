/*
 * Picks the layout from the text after the last dot, lowered to ASCII lower case, and maps each
 * layout to the RowFormat that writes it.
 */
#include "results/results_layout.h"

namespace richnull {

ResultsLayout results_layout(const std::string& filename) {
  // For "out.CSV" the ending ".CSV" becomes ".csv" and selects CSV; "out.csv.bak" ends in ".bak"
  // and stays plain.
  const std::size_t dot = filename.rfind('.');
  if (dot == std::string::npos) return ResultsLayout::plain;
  std::string ending = filename.substr(dot);
  for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ending == ".csv") return ResultsLayout::csv;
  if (ending == ".tsv") return ResultsLayout::tsv;
  return ResultsLayout::plain;
}

RowFormat row_format(ResultsLayout layout) {
  switch (layout) {
    case ResultsLayout::csv:
      return {',', false};
    case ResultsLayout::tsv:
      return {'\t', false};
    case ResultsLayout::plain:
      break;
  }
  return {};
}

// Both side-file names append to the whole name, so "out.txt" gets "out.txt.columns.tsv".
std::string columns_key_name(const std::string& filename) { return filename + ".columns.tsv"; }

std::string observed_name(const std::string& filename) { return filename + ".observed.txt"; }

}  // namespace richnull
