#pragma once

#include <cstdint>
#include <vector>

#include "summary/split_kernel.h"
#include "summary/vector_clones.h"

namespace richnull::summary {

// The pass of the exact distribution over the species. Its state after some species is
//   P(R = r | k drawn), R the richness among those species and k the individuals drawn
//   from their N, uniformly,
// for every k up to the largest size asked for, as far as it can matter: only the k in
// the windows of draw_windows(), only values from `negligible` up at the ends of each
// richness' range of k.
class RichnessPass {
 public:
  // For the sizes asked for (distinct, ascending) of subsets of total individuals, which
  // belong to `species` species.
  RichnessPass(std::vector<std::int64_t> sizes, std::int64_t total, std::int64_t species);

  // Adds a species of this abundance, above 0, to those added so far.
  void add(std::int64_t abundance);

  // P(R = r | k drawn) for every r, into pmf[r], which holds at least the species added
  // plus one values and is left as it is where the state has no value.
  void read(std::int64_t k, std::vector<double>& pmf) const;

 private:
  // The values of one richness r over its k, contiguous, first_k to last_k (whole blocks of
  // kernel_lanes), at values[origin + k], with kernel_lanes zeros on either side so that a
  // shifted read of a block that overlaps the row stays inside; empty when last_k < first_k.
  struct Row {
    std::int64_t first_k = 0;
    std::int64_t last_k = -1;
    std::int64_t origin = 0;
  };
  // The rows over one window of k.
  struct Segment {
    std::int64_t first_k = 0;
    std::int64_t last_k = -1;
    std::int64_t first_r = 0;
    std::vector<Row> rows;

    const Row* row(std::int64_t r) const;
  };
  struct Layer {
    std::vector<Segment> segments;
    std::vector<double> values;  // the first `used` of them
    std::size_t used = 0;
  };

  void plan(Segment& segment, std::int64_t abundance);
  void fill(const Segment& segment);
  // The new rows of one block of k: the hot loop, cloned for wider vector units so that a
  // build for generic x86-64 uses them where it runs.
  RICHNULL_VECTOR_CLONES void fill_block(const Segment& segment, std::int64_t first_k);
  void trim(Segment& segment);

  std::vector<std::int64_t> sizes_;
  std::int64_t total_;
  std::int64_t drawn_from_ = 0;  // individuals of the species added so far
  Layer old_;
  Layer new_;
  SplitKernel kernel_;
};

}  // namespace richnull::summary
