#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "summary/vector_clones.h"

namespace richnull::summary {

// The distribution of how many of independent species are present, species by species:
//   f_i(r) = absent_i f_{i-1}(r) + present_i f_{i-1}(r - 1),
// over runs of species that share their two coefficients. A run of c species multiplies
// the generating function by (absent + present x)^c, which is applied at once as a
// convolution with its binomial coefficients, so that a long run costs what its window
// does, not c times it. The coefficients may be any real or complex numbers with
// |absent| + |present| <= 1; for chances (absent + present = 1) f is the Poisson binomial.

// The richness range kept at the start of each run and after the last (one more entry
// than runs), and per run the span of its binomial coefficients kept.
struct PresenceWindows {
  std::vector<std::int64_t> first;
  std::vector<std::int64_t> last;
  std::vector<std::int64_t> kernel_first;
  std::vector<std::int64_t> kernel_last;
};

// The recursion over chances, trimmed after each run at both ends, and each run's binomial
// coefficients at both tails, by as much mass as `drop_budget` spread over the species
// allows: the windows it kept, the values over the last one, and the mass it dropped. As
// the recursion over any coefficients of at most these moduli follows the same paths with
// at most their weights, the mass dropped bounds what its values lack too.
struct TrimmedPresence {
  PresenceWindows windows;
  std::vector<double> values;  // over windows.first.back() to windows.last.back()
  double dropped = 0.0;
};
TrimmedPresence trimmed_presence(const std::vector<double>& absent, const std::vector<double>& present,
                                 const std::vector<std::int64_t>& count, double drop_budget);

// The recursion within given windows (states outside them taken as 0), for real
// coefficients into values, for complex ones into real and imaginary parts. Binomial
// coefficients below `negligible` are taken as 0; as every value is at most 1, that adds at
// most `negligible_total()` to any value.
class PresenceRecursion {
 public:
  static constexpr double negligible = 1e-290;

  PresenceRecursion(const PresenceWindows& windows, const std::vector<std::int64_t>& count);

  // The values, indexed by richness over the last window.
  const double* real(const std::vector<double>& absent, const std::vector<double>& present);
  // The real part of the result is in result_re(), the imaginary in result_im().
  void complex(const std::vector<double>& absent, const std::vector<double>& present_re,
               const std::vector<double>& present_im);
  // Indexed by richness over the last window.
  const double* result_re() const { return re_[final_].data() + block; }
  const double* result_im() const { return im_[final_].data() + block; }
  // For the last complex(): a bound on the relative rounding of its runs of more than one
  // species, as a share of the recursion over the coefficients' moduli (the rounding of
  // single species is left to the caller, who knows how their coefficients were made).
  double run_rounding() const { return run_rounding_; }
  double negligible_total() const { return negligible_total_; }

 private:
  // The values' buffers reach this far beyond every window, and are kept 0 there, so
  // that the convolutions can take blocks of this many states without tests at the edges.
  static constexpr std::int64_t block = 16;

  RICHNULL_VECTOR_CLONES void complex_step(std::size_t run, double absent, double present_re, double present_im);
  RICHNULL_VECTOR_CLONES void complex_run(std::size_t run, std::int64_t first_k, std::int64_t last_k);
  RICHNULL_VECTOR_CLONES void real_step(std::size_t run, double absent, double present);
  RICHNULL_VECTOR_CLONES void real_run(std::size_t run, std::int64_t first_k, std::int64_t last_k);
  // The window at the start of a run and after it.
  struct RunWindow {
    std::int64_t lo;
    std::int64_t hi;
    std::int64_t new_lo;
    std::int64_t new_hi;
  };
  RunWindow run_window(std::size_t run) const {
    return {windows_.first[run], windows_.last[run], windows_.first[run + 1], windows_.last[run + 1]};
  }
  // The kernel's span for a run: what its windows can use and its trimming kept.
  std::pair<std::int64_t, std::int64_t> kernel_range(std::size_t run) const;
  void clear_margins(std::size_t run);
  double* re(std::size_t b) { return re_[b].data() + block; }
  double* im(std::size_t b) { return im_[b].data() + block; }

  const PresenceWindows& windows_;
  const std::vector<std::int64_t>& count_;
  // log C(c, k) for each run's k from 0 to the most its windows can use.
  std::vector<std::vector<long double>> log_choose_;
  std::array<std::vector<double>, 2> re_;
  std::array<std::vector<double>, 2> im_;
  std::vector<double> kernel_re_;
  std::vector<double> kernel_im_;
  std::size_t final_ = 0;
  double run_rounding_ = 0.0;
  double negligible_total_ = 0.0;
};

}  // namespace richnull::summary
