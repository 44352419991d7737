#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace richnull {

// A species record; the name is kept but takes no further part in the run.
struct SppArray {
  std::string sppname;
};

// Everything read from a data file. Filled once by the reader and only read afterwards.
// Sizes, abundances and their sums are 64-bit: richnull-batch takes data sets far beyond
// 32-bit counts, and the sums cannot overflow, whatever the file holds.
struct DataSet {
  std::int32_t actsites = 0;            // number of samples
  std::vector<std::int64_t> tmpfill;    // size of each sample, actsites entries
  std::int64_t totind2 = 0;             // sum of the sample sizes
  std::int32_t groups = 0;              // number of groups of consecutive samples
  std::vector<std::int32_t> sitegroup;  // samples in each group, groups entries
  std::int32_t actspp = 0;              // number of species
  std::vector<SppArray> name;           // actspp entries
  std::vector<std::int64_t> abund;      // abundance of each species, actspp entries
  std::int64_t totind = 0;              // sum of the abundances: the number of individuals
};

}  // namespace richnull
