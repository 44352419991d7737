#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "data/dataset.h"

namespace richnull::testing {

// A data set built in code, as the reader would have left it: the sample sizes and the
// abundances add up to the same total, and the groups fit the samples.
DataSet make_dataset(const std::vector<std::int64_t>& tmpfill, const std::vector<std::int64_t>& abund,
                     const std::vector<std::int32_t>& sitegroup = {});

// A random data set of the given shape: total individuals spread over samples and species
// at random, with some samples and species left at zero when allowed, and groups of
// consecutive samples that may leave the last samples out.
struct Shape {
  std::int32_t samples;
  std::int32_t species;
  std::int32_t individuals;
  bool zeros = true;   // allow samples of size 0 and species of abundance 0
  bool groups = true;  // add a groups section
};
DataSet random_dataset(std::mt19937& rng, const Shape& shape);

}  // namespace richnull::testing
