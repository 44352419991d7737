#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace richnull::batch {

// --help within 80 columns: the descriptions wrapped at word boundaries beside the
// options' names, as a terminal of the common width shows them whole.
class WrappedHelp : public CLI::Formatter {
 public:
  static constexpr std::size_t width = 80;
  std::string make_option(const CLI::Option* option, bool is_positional) const override;
  std::string make_description(const CLI::App* app) const override;
};

// Text broken at blanks into lines of at most width characters, each after indent
// blanks but the first, which goes after first_used characters already on its line.
std::string wrapped(const std::string& text, std::size_t indent, std::size_t first_used, std::size_t width);

}  // namespace richnull::batch
