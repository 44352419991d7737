#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "summary/vector_clones.h"

namespace richnull::summary {

// The distribution of how many of independent species are present, species by species:
//   f_i(r) = absent_i f_{i-1}(r) + present_i f_{i-1}(r - 1),
// over runs of species that share their two coefficients. The coefficients may be any
// real or complex numbers; for chances (absent + present = 1) f is the Poisson binomial.

// The richness range kept after each species.
struct PresenceWindows {
  std::vector<std::int64_t> first;
  std::vector<std::int64_t> last;
};

// The recursion over chances, trimmed after each species at both ends by as much mass as
// `drop_budget` spread over the species allows: the windows it kept, the values over the
// last one, and the mass it dropped, which bounds what the values lack.
struct TrimmedPresence {
  PresenceWindows windows;
  std::vector<double> values;  // over windows.first.back() to windows.last.back()
  double dropped = 0.0;
};
TrimmedPresence trimmed_presence(const std::vector<double>& absent, const std::vector<double>& present,
                                 const std::vector<std::int64_t>& count, double drop_budget);

// The recursion within given windows (states outside them taken as 0), for real
// coefficients into values, for complex ones into real and imaginary parts.
class PresenceRecursion {
 public:
  explicit PresenceRecursion(const PresenceWindows& windows);

  const std::vector<double>& real(const std::vector<double>& absent, const std::vector<double>& present,
                                  const std::vector<std::int64_t>& count);
  // The real part of the result is in the first of the pair, the imaginary in the second.
  void complex(const std::vector<double>& absent, const std::vector<double>& present_re,
               const std::vector<double>& present_im, const std::vector<std::int64_t>& count);
  const std::vector<double>& result_re() const { return re_[final_]; }
  const std::vector<double>& result_im() const { return im_[final_]; }

 private:
  RICHNULL_VECTOR_CLONES void complex_step(std::int64_t i, double absent, double present_re, double present_im);
  const PresenceWindows& windows_;
  std::array<std::vector<double>, 2> re_;
  std::array<std::vector<double>, 2> im_;
  std::size_t final_ = 0;
};

}  // namespace richnull::summary
