#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "results/results_tally.h"
#include "results/richness_columns.h"

namespace richnull {

// The two inputs of the summary, both in the results file's layout and both checked
// against the data set's columns. maxrichness is the number of species with individuals.
// Both throw RunError naming the file.

// A results file: the header and at least one row.
ResultsTally readresults(std::istream& in, const std::string& filename, const std::vector<RichnessColumn>& columns,
                         std::int32_t maxrichness);
ResultsTally readresultsfile(const std::string& filename, const std::vector<RichnessColumn>& columns,
                             std::int32_t maxrichness);

// An observed file: the header and exactly one row, the richness found in the field.
std::vector<std::int32_t> readobserved(std::istream& in, const std::string& filename,
                                       const std::vector<RichnessColumn>& columns, std::int32_t maxrichness);
std::vector<std::int32_t> readobservedfile(const std::string& filename, const std::vector<RichnessColumn>& columns,
                                           std::int32_t maxrichness);

}  // namespace richnull
