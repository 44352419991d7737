#include "summary/tilt.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "summary/compensated_sum.h"

namespace richnull::summary {

namespace {

// log(1 + exp(x)) without overflow.
double softplus(double x) { return x > 0.0 ? x + std::log1p(std::exp(-x)) : std::log1p(std::exp(x)); }

// The tilt in u is kept where exp(u) and its inverse stay far from the ends of double.
constexpr double u_limit = 600.0;
constexpr double log_odds_limit = 700.0;

// Newton's step with the covariance as the Jacobian; where it is singular, each
// coordinate on its own.
std::pair<double, double> newton_step(const Tilt& tilt, double gap_r, double gap_t) {
  const double det = tilt.var_r * tilt.var_t - tilt.cov_rt * tilt.cov_rt;
  if (det > 1e-12 * tilt.var_r * tilt.var_t && det > 0.0) {
    return {(tilt.var_t * gap_r - tilt.cov_rt * gap_t) / det, (tilt.var_r * gap_t - tilt.cov_rt * gap_r) / det};
  }
  return {tilt.var_r > 0.0 ? gap_r / tilt.var_r : (gap_r > 0.0 ? 1.0 : -1.0),
          tilt.var_t > 0.0 ? gap_t / tilt.var_t : (gap_t > 0.0 ? 1.0 : -1.0)};
}

}  // namespace

double Tilt::conditional_sd_t() const {
  if (var_r <= 0.0) return std::sqrt(std::max(var_t, 0.0));
  return std::sqrt(std::max(var_t - cov_rt * cov_rt / var_r, 0.0));
}

RunTilt run_tilt(std::int64_t abundance, double log1m_p, double u) {
  RunTilt run;
  run.log_alpha = static_cast<double>(abundance) * log1m_p;
  // One exponential for both: near 1, alpha from expm1; below 1/2, beta from alpha.
  if (run.log_alpha > -0.7) {
    const double em = std::expm1(run.log_alpha);
    run.alpha = 1.0 + em;
    run.beta = -em;
  } else {
    run.alpha = std::exp(run.log_alpha);
    run.beta = 1.0 - run.alpha;
  }
  run.log_beta = std::log(run.beta);
  const double z = u + run.log_beta - run.log_alpha;  // the log odds of presence
  // log(1 + exp(-|z|)) serves both chances.
  const double small = std::exp(-std::fabs(z));
  const double log_share = std::log1p(small);
  run.present = z >= 0.0 ? 1.0 / (1.0 + small) : small / (1.0 + small);
  run.log_present = -(std::max(-z, 0.0) + log_share);
  run.log_absent = -(std::max(z, 0.0) + log_share);
  return run;
}

Tilt tilt_at(const UncertainSpecies& species, double u, double log_odds) {
  Tilt tilt;
  tilt.u = std::clamp(u, -u_limit, u_limit);
  tilt.log_odds = std::clamp(log_odds, -log_odds_limit, log_odds_limit);
  const double p = 1.0 / (1.0 + std::exp(-tilt.log_odds));
  const double log1m_p = -softplus(tilt.log_odds);
  tilt.p = p;
  CompensatedSum mean_r;
  CompensatedSum mean_t;
  CompensatedSum var_r;
  CompensatedSum cov_rt;
  CompensatedSum var_t;
  CompensatedSum log_mgf;
  double magnitude = 0.0;
  const auto certain = static_cast<double>(species.certain_individuals);
  mean_t.add(certain * p);
  var_t.add(certain * p * (1.0 - p));
  for (std::size_t j = 0; j < species.abundance.size(); ++j) {
    const auto a = static_cast<double>(species.abundance[j]);
    const auto c = static_cast<double>(species.count[j]);
    const RunTilt run = run_tilt(species.abundance[j], log1m_p, tilt.u);
    const double q = run.present;
    const double drawn = a * p / run.beta;  // E[X | X >= 1] of the binomial X
    const double drawn_square = (a * p * (1.0 - p) + a * a * p * p) / run.beta;
    mean_r.add(c * q);
    mean_t.add(c * q * drawn);
    var_r.add(c * q * (1.0 - q));
    cov_rt.add(c * q * (1.0 - q) * drawn);
    var_t.add(c * (q * drawn_square - q * q * drawn * drawn));
    const double term = c * (run.log_alpha - run.log_absent);  // c log(alpha + exp(u) beta)
    log_mgf.add(term);
    magnitude += std::fabs(c * run.log_alpha) + std::fabs(c * run.log_absent);
  }
  tilt.mean_r = mean_r.value();
  tilt.mean_t = mean_t.value();
  tilt.var_r = std::max(var_r.value(), 0.0);
  tilt.cov_rt = cov_rt.value();
  tilt.var_t = std::max(var_t.value(), 0.0);
  tilt.log_mgf = log_mgf.value();
  tilt.log_mgf_magnitude = magnitude;
  return tilt;
}

Tilt saddle_point(const UncertainSpecies& species, double richness, double size, const Tilt& start) {
  Tilt tilt = start;
  for (int step = 0; step < 200; ++step) {
    const double gap_r = richness - tilt.mean_r;
    const double gap_t = size - tilt.mean_t;
    const double sd_r = std::sqrt(tilt.var_r);
    const double sd_t = std::sqrt(tilt.var_t);
    if (std::fabs(gap_r) <= 1e-3 * std::max(sd_r, 1e-3) && std::fabs(gap_t) <= 1e-3 * std::max(sd_t, 1e-3)) break;
    auto [du, dl] = newton_step(tilt, gap_r, gap_t);
    // Steps bounded so that a target at the edge of the support walks there instead of
    // overshooting.
    const double longest = std::max(std::fabs(du), std::fabs(dl));
    if (longest > 2.0) {
      du *= 2.0 / longest;
      dl *= 2.0 / longest;
    }
    const Tilt next = tilt_at(species, tilt.u + du, tilt.log_odds + dl);
    if (next.u == tilt.u && next.log_odds == tilt.log_odds) break;
    tilt = next;
  }
  return tilt;
}

}  // namespace richnull::summary
