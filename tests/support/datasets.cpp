#include "support/datasets.h"

#include "support/random_data.h"

namespace richnull::testing {

std::string data_file(const DataSet& data) {
  std::string text = "samples " + std::to_string(data.actsites) + "\n";
  for (const std::int64_t size : data.tmpfill) text += std::to_string(size) + "\n";
  if (data.groups > 0) {
    text += "groups " + std::to_string(data.groups) + "\n";
    for (const std::int32_t g : data.sitegroup) text += std::to_string(g) + "\n";
  }
  text += "species\n";
  for (std::size_t s = 0; s < data.abund.size(); ++s) {
    text += data.name[s].sppname + " " + std::to_string(data.abund[s]) + "\n";
  }
  return text;
}

namespace {

// 760 samples of 0 to 4 individuals in groups of 100 and more, the last 60 samples in
// none; species from 1 individual to more than the samples.
DataSet many_samples() {
  std::vector<std::int64_t> sizes;
  for (int j = 0; j < 760; ++j) sizes.push_back(j % 5);
  const std::vector<std::int64_t> abund{800, 300, 150, 100, 80, 40, 25, 12, 5, 3, 2, 1, 1, 0, 1};
  return make_dataset(sizes, abund, {100, 300, 300});
}

}  // namespace

std::vector<NamedData> test_shapes() {
  return {
      // Empty samples, an absent species, a sample outside every group.
      {"mixed", make_dataset({3, 0, 7, 12, 8}, {10, 1, 0, 6, 5, 8}, {2, 2})},
      {"onesample", make_dataset({15}, {5, 7, 3}, {1})},
      {"onespecies", make_dataset({2, 0, 5, 3}, {10}, {})},
      {"nothing", make_dataset({0, 0, 0}, {0, 0}, {1, 2})},
      {"onegroupofall", make_dataset({4, 4, 4}, {6, 3, 2, 1}, {3})},
      // Abundances and sizes large enough for the ratio-of-uniforms draws.
      {"large", make_dataset({100, 200, 50, 300, 150, 200}, {400, 300, 150, 100, 40, 9, 1}, {3, 2})},
      // Beyond the interactive program's 700 samples, so that the sequential strategy
      // places the species rarer than the samples one individual at a time.
      {"manysamples", many_samples()},
  };
}

}  // namespace richnull::testing
