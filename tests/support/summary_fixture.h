#pragma once

#include <sstream>
#include <string>

#include "data/dataset.h"
#include "data/reader.h"

namespace richnull::testing {

// A data set from the text of a data file.
inline DataSet dataset(const std::string& text) {
  std::istringstream in(text);
  return parse_data(in);
}

// Two samples of two individuals, one group of both; species of 2, 1 and 1 individuals.
// Exactly: a sample holds 11/6 species on average with sd sqrt(5)/6, the group all 3.
inline const char* const two_samples = "samples 2 2 2 groups 1 2 species a 2 b 1 c 1";

}  // namespace richnull::testing
