#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "results/results_tally.h"
#include "results/richness_columns.h"

namespace richnull {

// The two inputs of the summary, both in the results file's layout and both checked
// against the data set's columns. max_richness is the number of species with individuals.
// Both throw RunError naming the file.

// A results file: the header and at least one row.
ResultsTally read_results(std::istream& in, const std::string& filename, const std::vector<RichnessColumn>& columns,
                          std::int32_t max_richness);
ResultsTally read_results_file(const std::string& filename, const std::vector<RichnessColumn>& columns,
                               std::int32_t max_richness);

// Results files read as one, as `cat` would join them: the first with the header, the
// others rows only, as the parts after the first of a split run are written.
ResultsTally read_results_files(const std::vector<std::string>& filenames, const std::vector<RichnessColumn>& columns,
                                std::int32_t max_richness);

// An observed file: the header and exactly one row, the richness found in the field.
std::vector<std::int32_t> read_observed(std::istream& in, const std::string& filename,
                                        const std::vector<RichnessColumn>& columns, std::int32_t max_richness);
std::vector<std::int32_t> read_observed_file(const std::string& filename, const std::vector<RichnessColumn>& columns,
                                             std::int32_t max_richness);

}  // namespace richnull
