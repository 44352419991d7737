/*
 * Lays out --help text within a fixed width. wrapped fills lines greedily, word by word, and
 * WrappedHelp pads each option's name out to the description column, then wraps the description
 * there with later lines indented to that column.
 */
#include "batch/help_format.h"

#include <sstream>

namespace richnull::batch {

std::string wrapped(const std::string& text, std::size_t indent, std::size_t first_used, std::size_t width) {
  std::istringstream words(text);
  std::string out;
  std::size_t used = first_used;
  bool line_empty = true;
  for (std::string word; words >> word;) {
    // A word longer than a line gets a line of its own.
    if (!line_empty && used + 1 + word.size() > width) {
      out += '\n';
      out.append(indent, ' ');
      used = indent;
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++used;
    }
    out += word;
    used += word.size();
    line_empty = false;
  }
  return out;
}

std::string WrappedHelp::make_option(const CLI::Option* option, bool is_positional) const {
  const std::size_t column = get_column_width();
  std::string line = "  " + make_option_name(option, is_positional) + make_option_opts(option);
  const std::string description = make_option_desc(option);
  if (description.empty()) return line + '\n';
  // A name that reaches the column sends the description to the next line, indented to the column.
  if (line.size() >= column) {
    line += '\n';
    line.append(column, ' ');
  } else {
    line.append(column - line.size(), ' ');
  }
  // first_used is the column, since the padded line already holds that many characters: with a
  // column of 30, "  -q,--quiet" (12 characters) gets 18 blanks.
  return line + wrapped(description, column, column, width) + '\n';
}

std::string WrappedHelp::make_description(const CLI::App* app) const {
  const std::string description = app->get_description();
  return description.empty() ? std::string() : wrapped(description, 0, 0, width) + '\n';
}

}  // namespace richnull::batch
