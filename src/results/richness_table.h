#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "results/richness_columns.h"

namespace richnull {

// Reads text laid out as a results file: a header line naming exactly the columns, then
// one line of as many counts per row. Fields are separated by blanks or tabs; a carriage
// return before the line break is dropped, so files written on any platform read alike.
// A count is a plain decimal number of at most max_richness; blank lines may follow the
// last row, and a line may be at most max_line_length long. Calls on_row for each row and
// returns the number of rows. Throws RunError naming the source ("results file
// \"out.txt\""), the line and, for a bad count, the column.
std::uint64_t read_richness_table(std::istream& in, const std::string& source,
                                  const std::vector<RichnessColumn>& columns, std::int32_t max_richness,
                                  const std::function<void(const std::vector<std::int32_t>&)>& on_row);

// The rows alone, as in a results file that continues another (a part after the first).
std::uint64_t read_richness_rows(std::istream& in, const std::string& source,
                                 const std::vector<RichnessColumn>& columns, std::int32_t max_richness,
                                 const std::function<void(const std::vector<std::int32_t>&)>& on_row);

// A .csv or .tsv results file, header and rows: fields separated by separator, with the
// quoting of RFC 4180, the header naming the columns by their labels (see header_words()).
std::uint64_t read_delimited_richness_table(std::istream& in, const std::string& source,
                                            const std::vector<RichnessColumn>& columns, char separator,
                                            std::int32_t max_richness,
                                            const std::function<void(const std::vector<std::int32_t>&)>& on_row);
// Its rows alone, as in a part after the first.
std::uint64_t read_delimited_richness_rows(std::istream& in, const std::string& source,
                                           const std::vector<RichnessColumn>& columns, char separator,
                                           std::int32_t max_richness,
                                           const std::function<void(const std::vector<std::int32_t>&)>& on_row);

}  // namespace richnull
