/*
 * Writes the three sections in the order the reader expects them, skipping groups when there are
 * none. Species names have white space turned into '_', so each name is read back as one word.
 */
#include "data/plain_data_writer.h"

#include <cstddef>
#include <ostream>
#include <vector>

namespace richnull {

namespace {

// Numbers per line of the samples and groups sections.
constexpr std::size_t per_line = 20;

template <typename Number>
void write_numbers(std::ostream& out, const std::vector<Number>& numbers) {
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // A line breaks after every 20th number and after the last one: 45 sizes make lines of 20, 20
    // and 5.
    out << numbers[i] << ((i + 1) % per_line == 0 || i + 1 == numbers.size() ? '\n' : ' ');
  }
}

}  // namespace

std::string plain_word(const std::string& name) {
  std::string word = name;
  for (char& c : word) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') c = '_';
  }
  return word;
}

void write_plain_data(std::ostream& out, const DataSet& data) {
  out << "samples " << data.actsites << '\n';
  write_numbers(out, data.tmpfill);
  if (data.groups > 0) {
    out << "groups " << data.groups << '\n';
    write_numbers(out, data.sitegroup);
  }
  out << "species\n";
  // The loop is bounded by abund's size and indexes name with the same s, so name needs at least
  // as many entries.
  for (std::size_t s = 0; s < data.abund.size(); ++s)
    out << plain_word(data.name[s].sppname) << ' ' << data.abund[s] << '\n';
}

}  // namespace richnull
