#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "data/dataset.h"

namespace richnull::testing {

// The text of a data file that reads back as data.
std::string data_file(const DataSet& data);

// Named shapes for the statistical and invariant tests, edge shapes included.
struct NamedData {
  const char* name;
  DataSet data;
};
std::vector<NamedData> test_shapes();
inline void PrintTo(const NamedData& d, std::ostream* os) { *os << d.name; }

}  // namespace richnull::testing
