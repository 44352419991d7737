#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "data/dataset.h"

namespace richnull::testing {

// A data set built in code, with its totals filled in.
DataSet make_data(std::vector<std::int32_t> sizes, std::vector<std::int32_t> groups, std::vector<std::int32_t> abund);

// The same data set as the text of a data file.
std::string data_file(const DataSet& data);

// Named shapes for the statistical and invariant tests, edge shapes included.
struct NamedData {
  const char* name;
  DataSet data;
};
std::vector<NamedData> test_shapes();
inline void PrintTo(const NamedData& d, std::ostream* os) { *os << d.name; }

}  // namespace richnull::testing
