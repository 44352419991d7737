#include "summary/plot_style.h"

namespace richnull::summary {

std::string svg_text(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string column_label(const RichnessColumn& column) {
  return svg_text(column.label.empty() ? column.name : column.label);
}

std::string column_title(const RichnessColumn& column) {
  if (column.label.empty()) return column.name;
  return svg_text(column.label) + " (" + column.name + ")";
}

}  // namespace richnull::summary
