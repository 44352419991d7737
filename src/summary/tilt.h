#pragma once

#include <cstdint>
#include <vector>

namespace richnull::summary {

// The species of one subset size whose presence is uncertain, as runs of equal abundance
// in ascending order, and the total of those taken as present for certain.
struct UncertainSpecies {
  std::vector<std::int64_t> abundance;  // one per run, ascending
  std::vector<std::int64_t> count;      // species in the run
  std::int64_t species = 0;             // in all runs
  std::int64_t certain_species = 0;
  std::int64_t certain_individuals = 0;
};

// A tilted placement: every individual is drawn independently with chance p, and every
// set of present species weighted by exp(u) per uncertain species. Given the subset size
// the tilt changes nothing, and without it the species are independent: an uncertain
// species of abundance a is absent with chance proportional to alpha = (1 - p)^a and
// present with chance proportional to exp(u) beta, beta = 1 - alpha.
struct Tilt {
  double u = 0.0;
  double log_odds = 0.0;  // log(p / (1 - p))
  double p = 0.0;
  // Under the tilt, of R, the uncertain species present, and T, the individuals drawn:
  double mean_r = 0.0;
  double mean_t = 0.0;
  double var_r = 0.0;
  double cov_rt = 0.0;
  double var_t = 0.0;
  // log E_p[exp(u R)] without the tilt in u, and the sum of its terms' magnitudes, which
  // bounds its rounding.
  double log_mgf = 0.0;
  double log_mgf_magnitude = 0.0;

  // The standard deviation of T given R, at least 0.
  double conditional_sd_t() const;
};

// Per run, under a tilt.
struct RunTilt {
  double log_alpha = 0.0;  // a log(1 - p)
  double alpha = 0.0;
  double beta = 0.0;
  double log_beta = 0.0;
  double present = 0.0;      // q, the chance of presence under the tilt
  double log_present = 0.0;  // log q
  double log_absent = 0.0;   // log(1 - q)
};

RunTilt run_tilt(std::int64_t abundance, double log1m_p, double u);

// The tilt at (u, log_odds) and its moments.
Tilt tilt_at(const UncertainSpecies& species, double u, double log_odds);

// The saddle point: the tilt under which E R = richness and E T = size, by Newton's method
// on the convex log-partition function; a point close to it where the target lies at the
// edge of the support.
Tilt saddle_point(const UncertainSpecies& species, double richness, double size, const Tilt& start);

}  // namespace richnull::summary
