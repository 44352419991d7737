#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "random/richness_row.h"

namespace richnull {

enum class WriteResult { ok, cannot_open, cannot_write };

// How the fields of a results line are separated: by default by one blank after every
// field, the last one included (the interactive program's format); and in which order
// the samples come: by default the data set's.
struct RowFormat {
  char separator = ' ';
  bool trailing = true;  // a separator after the last field too
  // The data set's sample in each sample field, in the line's order (a permutation of
  // the samples); empty for the data set's order.
  std::span<const std::int32_t> sample_order{};
};

// The header line: SAMPLE_1 ... SAMPLE_actsites, then GROUP_1 ... GROUP_groups, each
// followed by one blank, then the line break. Appended to line.
void format_header(std::string& line, std::int32_t actsites, std::int32_t groups);
// One row line: every count followed by one blank, then the line break. Appended to line.
// Another format separates the counts its way, and may put the samples in another order.
void format_row(std::string& line, const RichnessRow& row, RowFormat format = {});
// A header of the given words, quoted as delimited text needs them. Appended to line.
void format_named_header(std::string& line, const std::vector<std::string>& words, RowFormat format);

// Creates or empties fileout and writes the header line into it.
WriteResult create_results(const std::string& fileout, std::int32_t actsites, std::int32_t groups);
// Opens fileout for appending, writes one row line and closes it again, so that an
// interrupted run keeps every finished row.
WriteResult append_row(const std::string& fileout, const RichnessRow& row);

}  // namespace richnull
