#include "summary/tilted_distribution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#include "summary/compensated_sum.h"
#include "summary/presence_recursion.h"
#include "summary/richness_support.h"
#include "summary/tilt.h"

namespace richnull::summary {

namespace {

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

constexpr double unit_roundoff = 0x1p-53;
constexpr double long_roundoff = 0x1p-63;
// Mass of the tilted law the recursion may trim: far below the 1e-31 of a range's edges.
constexpr double drop_budget = 1e-55;
// A range of r is taken where T given r lies within this many of its standard deviations
// of the size (the integrand then cancels at most about exp(-8)) and r within this many
// of its own of the range's centre (its values stay above about 1e-31 of the centre's).
constexpr double most_shift = 4.0;
constexpr double most_spread = 11.0;
// Values are sought down to this share of the mode, below 1e-300 of the total.
constexpr double log_floor = -705.0;     // about log(1e-306)
constexpr double log_smallest = -690.7;  // about log(1e-300)
// A range's values are kept where their bound is below this; others get a range of
// their own.
constexpr double wanted_error = 1e-7;
constexpr int most_extra_ranges = 64;
constexpr std::int64_t fewest_nodes = 48;

double log_add(double x, double y) {
  if (x < y) std::swap(x, y);
  if (y == -std::numeric_limits<double>::infinity()) return x;
  return x + std::log1p(std::exp(y - x));
}

struct Complex {
  double re = 0.0;
  double im = 0.0;
};

Complex exp_of(double log_modulus, double phase) {
  const double modulus = std::exp(log_modulus);
  return {modulus * std::cos(phase), modulus * std::sin(phase)};
}

// The phase of (1 - p + p e^{i theta})^C e^{-i m theta} and a bound on its rounding.
// With p' the smaller of p and 1 - p (exact for p above 1/2), it is
// s C psi(theta) + D theta, where psi(theta) = arg(1 - p' + p' e^{i theta}) - p' theta
// and (s, D) = (1, C p' - m) for p <= 1/2 and (-1, C - m - C p') above: the parts that
// grow with C cancel in D, computed in long double, and psi is of the order of p' theta^3.
struct CertainPhase {
  double phase = 0.0;
  double rounding = 0.0;
};
CertainPhase certain_factor_phase(std::int64_t certain, std::int64_t size, double p, double theta) {
  const bool upper = p > 0.5;
  const long double small_p = upper ? static_cast<long double>(1.0 - p) : static_cast<long double>(p);
  const long double t = theta;
  const long double half_sine = std::sin(0.5L * t);
  const long double psi =
      std::atan2(small_p * std::sin(t), 1.0L - 2.0L * small_p * half_sine * half_sine) - small_p * t;
  const auto c = static_cast<long double>(certain);
  const long double linear =
      upper ? c - static_cast<long double>(size) - c * small_p : c * small_p - static_cast<long double>(size);
  const long double phase = (upper ? -c : c) * psi + linear * t;
  CertainPhase result;
  result.phase = static_cast<double>(phase);
  const double grown = static_cast<double>(c * small_p * t);
  result.rounding = 8.0 * long_roundoff * (grown + std::fabs(static_cast<double>(linear * t))) +
                    2.0 * unit_roundoff * std::fabs(result.phase);
  return result;
}

// The v for which species present with log odds log_come - log_stay + v number target
// on average: the sum is increasing in v, so bisection finds it.
double centring_shift(const std::vector<double>& log_stay, const std::vector<double>& log_come,
                      const std::vector<std::int64_t>& count, double target) {
  double low = -2000.0;
  double high = 2000.0;
  for (int step = 0; step < 64 && high - low > 1e-6; ++step) {
    const double middle = 0.5 * (low + high);
    double present = 0.0;
    for (std::size_t j = 0; j < count.size(); ++j) {
      present += static_cast<double>(count[j]) / (1.0 + std::exp(log_stay[j] - log_come[j] - middle));
    }
    (present < target ? low : high) = middle;
  }
  return 0.5 * (low + high);
}

// The values of one range: log P(R = first + i | T = size) up to a constant shared by
// every range of the size, with their relative error bounds.
struct RangeValues {
  std::int64_t first = 0;
  std::vector<double> log_value;
  std::vector<double> error;
  double log_estimate = 0.0;  // of the centre, from the tilt alone
};

class SizeDistribution {
 public:
  SizeDistribution(const UncertainSpecies& species, std::int64_t total, std::int64_t size, double log1m_p0)
      : species_(species), total_(total), size_(size), log1m_p0_(log1m_p0) {}

  // With more_nodes, that many times the nodes near 0, for a richness whose integrand
  // the majorant of the nodes left out bounds poorly.
  RangeValues range(const Tilt& tilt, double more_nodes = 1.0) const;

 private:
  const UncertainSpecies& species_;
  std::int64_t total_;
  std::int64_t size_;
  double log1m_p0_;
};

// log P_p(T = size) - log P_p0(T = size) for T binomial over total individuals.
double log_binomial_shift(double p, double p0, double log1m_p, double log1m_p0, std::int64_t total, std::int64_t size,
                          double& magnitude) {
  const auto m = static_cast<double>(size);
  const auto rest = static_cast<double>(total - size);
  const double up = m * std::log1p((p - p0) / p0);
  const double down = rest * (log1m_p - log1m_p0);
  magnitude = std::fabs(up) + std::fabs(down);
  return up + down;
}

RangeValues SizeDistribution::range(const Tilt& tilt, double more_nodes) const {
  const std::size_t runs = species_.abundance.size();
  const double p = tilt.p;
  // Every factor below takes the same p, the double itself: log(1 - p) from it, exactly
  // as 1 - p is above 1/2, not from the log odds.
  const double log1m_p = p > 0.5 ? std::log(1.0 - p) : std::log1p(-p);
  std::vector<RunTilt> run(runs);
  std::vector<double> absent(runs);
  std::vector<double> present(runs);
  CompensatedSum log_mgf;
  double log_mgf_magnitude = 0.0;
  for (std::size_t j = 0; j < runs; ++j) {
    run[j] = run_tilt(species_.abundance[j], log1m_p, tilt.u);
    absent[j] = std::exp(run[j].log_absent);
    present[j] = run[j].present;
    // log E_p[exp(u R)], a species' term log(alpha + exp(u) beta), with its magnitude.
    const auto c = static_cast<double>(species_.count[j]);
    log_mgf.add(c * (run[j].log_alpha - run[j].log_absent));
    log_mgf_magnitude += std::fabs(c * run[j].log_alpha) + std::fabs(c * run[j].log_absent);
  }
  const TrimmedPresence trimmed = trimmed_presence(absent, present, species_.count, drop_budget);
  const std::int64_t first = trimmed.windows.first.back();
  const std::int64_t last = trimmed.windows.last.back();
  const std::size_t width = at(last - first + 1);

  // The rule's nodes: K of them around the circle, wide enough apart in T for the spread
  // of T given r, and of those the ones near 0 where the integrand has its mass.
  const double sd_t = std::max(tilt.conditional_sd_t(), 0.25);
  // At least fewest_nodes, so that the aliasing of small sizes, which lies only a few
  // dozen individuals away, stays far below the bound wanted.
  const auto nodes =
      std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil((most_shift + 10.0) * sd_t)) + 4, fewest_nodes);
  const double spacing = 2.0 * std::numbers::pi / static_cast<double>(nodes);
  const std::int64_t half = nodes / 2;
  const std::int64_t used = std::min(half, static_cast<std::int64_t>(std::ceil(more_nodes * 8.5 / sd_t / spacing)) + 1);

  const auto certain = static_cast<double>(species_.certain_individuals);
  const auto m = static_cast<double>(size_);
  std::vector<double> sum(width, 0.0);
  // The rounding of each node is bounded by the recursion over the moduli of its
  // coefficients: at the first try that of the node at 0, which bounds them all; at a
  // retry, the node's own, which also follows the decay of the integrand.
  const bool own_moduli = more_nodes > 1.0;
  std::vector<double> rounding(width, 0.0);
  std::vector<double> modulus(runs);
  std::vector<double> present_re(runs);
  std::vector<double> present_im(runs);
  PresenceRecursion recursion(trimmed.windows);
  double rounding_share = 0.0;
  for (std::int64_t k = 0; k <= used; ++k) {
    const double theta = spacing * static_cast<double>(k);
    // log(1 - p + p e^{i theta}): its modulus from log1p, its phase from atan2.
    const double half_sine = std::sin(0.5 * theta);
    const double log_modulus = 0.5 * std::log1p(-4.0 * p * (1.0 - p) * half_sine * half_sine);
    const double phase = std::atan2(p * std::sin(theta), 1.0 - 2.0 * p * half_sine * half_sine);
    double node_rounding = static_cast<double>(species_.species) * 8.0 * unit_roundoff;
    for (std::size_t j = 0; j < runs; ++j) {
      const auto a = static_cast<double>(species_.abundance[j]);
      // (1 - p + p e^{i theta})^a - alpha, over beta: directly where alpha is small, and
      // as alpha expm1(a log(1 + p e^{i theta} / (1 - p))) where it is near 1.
      Complex drawn;
      if (run[j].alpha < 0.5) {
        const Complex power = exp_of(a * log_modulus, a * phase);
        drawn = {(power.re - run[j].alpha) / run[j].beta, power.im / run[j].beta};
      } else {
        const double w_re = p * std::cos(theta) / (1.0 - p);
        const double w_im = p * std::sin(theta) / (1.0 - p);
        const double z_re = a * 0.5 * std::log1p(2.0 * w_re + w_re * w_re + w_im * w_im);
        const double z_im = a * std::atan2(w_im, 1.0 + w_re);
        const double half_z = std::sin(0.5 * z_im);
        const double e = std::exp(z_re);
        const double scale = run[j].alpha / run[j].beta;
        drawn = {scale * (std::expm1(z_re) * std::cos(z_im) - 2.0 * half_z * half_z), scale * e * std::sin(z_im)};
      }
      present_re[j] = present[j] * drawn.re;
      present_im[j] = present[j] * drawn.im;
      node_rounding += static_cast<double>(species_.count[j]) * 4.0 * unit_roundoff * a * std::fabs(phase);
    }
    recursion.complex(absent, present_re, present_im, species_.count);
    // The certain species' factor and e^{-i size theta}: their phases are large and
    // their difference small, so it is taken as C psi(theta) + D theta, with psi the phase
    // less its linear part and D an integer's worth of each, in long double.
    const CertainPhase certain_phase = certain_factor_phase(species_.certain_individuals, size_, p, theta);
    const Complex factor = exp_of(certain * log_modulus, certain_phase.phase);
    node_rounding +=
        certain_phase.rounding + 4.0 * unit_roundoff * certain * std::fabs(log_modulus) + 8.0 * unit_roundoff;
    const double weight = (k == 0 || (k == half && nodes % 2 == 0) ? 1.0 : 2.0) / static_cast<double>(nodes);
    const std::vector<double>& re = recursion.result_re();
    const std::vector<double>& im = recursion.result_im();
    for (std::size_t i = 0; i < width; ++i) {
      const std::size_t r = at(first) + i;
      sum[i] += weight * (factor.re * re[r] - factor.im * im[r]);
    }
    const double share = weight * (node_rounding + static_cast<double>(used + 1) * unit_roundoff);
    if (own_moduli) {
      for (std::size_t j = 0; j < runs; ++j) modulus[j] = std::hypot(present_re[j], present_im[j]);
      const std::vector<double>& moduli = recursion.real(absent, modulus, species_.count);
      const double factor_modulus = std::hypot(factor.re, factor.im);
      for (std::size_t i = 0; i < width; ++i) rounding[i] += share * factor_modulus * moduli[at(first) + i];
    } else {
      rounding_share += share;
    }
  }

  // The nodes left out: on them |1 - p + p e^{i theta}| is at most its value at the first
  // of them, and each factor's present term at most its value there plus alpha.
  const std::int64_t skipped = nodes - 2 * used - 1;
  std::vector<double> left_out(width, 0.0);
  if (skipped > 0) {
    const double theta = spacing * static_cast<double>(used + 1);
    const double half_sine = std::sin(0.5 * theta);
    const double log_modulus = 0.5 * std::log1p(-4.0 * p * (1.0 - p) * half_sine * half_sine);
    std::vector<double> majorant(runs);
    for (std::size_t j = 0; j < runs; ++j) {
      const auto a = static_cast<double>(species_.abundance[j]);
      const double bound = std::min(1.0, (std::exp(a * log_modulus) + run[j].alpha) / run[j].beta);
      majorant[j] = present[j] * bound;
    }
    const std::vector<double>& values = recursion.real(absent, majorant, species_.count);
    const double scale = std::exp(certain * log_modulus) * static_cast<double>(skipped) / static_cast<double>(nodes);
    for (std::size_t i = 0; i < width; ++i) {
      const double v = values[at(first) + i];
      left_out[i] = v > 0.0 ? scale * v : std::numeric_limits<double>::infinity();
    }
  }

  // The aliasing: the rule gives the sum over T = size + j nodes of the joint chance;
  // those with j != 0 are bounded by Chernoff's bound at rho = e^{+-s}, for each r at
  // the better of two s near the one a normal or Poisson T would ask for.
  std::vector<double> aliased(width, 0.0);
  // For a normal T the best s is distance / variance, for a Poisson one log(1 + that).
  const double normal_s =
      std::clamp(std::log1p((static_cast<double>(nodes) - most_shift * sd_t) / (sd_t * sd_t)), 1e-9, 30.0);
  std::vector<double> best_bound(width);
  for (const double sign : {1.0, -1.0}) {
    const double limit = m + sign * static_cast<double>(nodes);
    if (limit < 0.0) continue;
    std::fill(best_bound.begin(), best_bound.end(), std::numeric_limits<double>::infinity());
    for (const double share : {1.0, 0.35}) {
      const double s = share * normal_s;
      const double rho = std::exp(sign * s);
      CompensatedSum log_scale;
      std::vector<double> log_stay(runs);
      std::vector<double> log_come(runs);
      for (std::size_t j = 0; j < runs; ++j) {
        const auto a = static_cast<double>(species_.abundance[j]);
        double log_drawn = 0.0;  // log((1 - p + p rho)^a - alpha)
        if (run[j].alpha < 0.5) {
          const double power = a * std::log1p(p * (rho - 1.0));
          log_drawn = power + std::log1p(-std::exp(run[j].log_alpha - power));
        } else {
          log_drawn = run[j].log_alpha + std::log(std::expm1(a * std::log1p(p * rho / (1.0 - p))));
        }
        log_stay[j] = run[j].log_absent;
        log_come[j] = run[j].log_present + log_drawn - run[j].log_beta;
      }
      // The species' weights at rho may put the range's r far in the tail of the law they
      // make, where the recursion would underflow: a weight exp(shift) per present
      // species brings that law's mean back to the range's middle, and is divided out.
      const double shift = centring_shift(log_stay, log_come, species_.count, 0.5 * static_cast<double>(first + last));
      std::vector<double> stay(runs);
      std::vector<double> come(runs);
      for (std::size_t j = 0; j < runs; ++j) {
        const double log_both = log_add(log_stay[j], log_come[j] + shift);
        stay[j] = std::exp(log_stay[j] - log_both);
        come[j] = std::exp(log_come[j] + shift - log_both);
        log_scale.add(static_cast<double>(species_.count[j]) * log_both);
      }
      log_scale.add(certain * std::log1p(p * (rho - 1.0)));
      log_scale.add(-limit * sign * s);
      const std::vector<double>& values = recursion.real(stay, come, species_.count);
      for (std::size_t i = 0; i < width; ++i) {
        const double v = values[at(first) + i];
        const double r = static_cast<double>(first) + static_cast<double>(i);
        // Every r of the range is possible, so a 0 is an underflow and bounds nothing.
        if (v > 0.0) best_bound[i] = std::min(best_bound[i], std::exp(log_scale.value() + std::log(v) - shift * r));
      }
    }
    for (std::size_t i = 0; i < width; ++i) aliased[i] += best_bound[i];
  }

  RangeValues result;
  result.first = first;
  result.log_value.resize(width);
  result.error.resize(width);
  double shift_magnitude = 0.0;
  const double p0 = -std::expm1(log1m_p0_);
  const double log_shift = log_binomial_shift(p, p0, log1m_p, log1m_p0_, total_, size_, shift_magnitude);
  const double log_common = log_mgf.value() - log_shift;
  for (std::size_t i = 0; i < width; ++i) {
    const auto r = static_cast<double>(first + static_cast<std::int64_t>(i));
    const double scale_error =
        8.0 * unit_roundoff * (log_mgf_magnitude + shift_magnitude + std::fabs(tilt.u * r) + 1.0);
    // A majorant that underflowed to 0 bounds nothing.
    const double majorant = trimmed.values[i] > 0.0 ? trimmed.values[i] : std::numeric_limits<double>::infinity();
    const double error = aliased[i] + left_out[i] + majorant * rounding_share + rounding[i] + trimmed.dropped;
    const double value = sum[i];
    if (value > 0.0 && error < 0.5 * value) {
      result.log_value[i] = std::log(value) + log_common - tilt.u * r;
      result.error[i] = error / value + scale_error;
    } else {
      result.log_value[i] = -std::numeric_limits<double>::infinity();
      result.error[i] = std::numeric_limits<double>::infinity();
    }
  }
  const double centre = std::clamp(std::round(tilt.mean_r), static_cast<double>(first), static_cast<double>(last));
  const double centre_value = trimmed.values[at(static_cast<std::int64_t>(centre) - first)];
  result.log_estimate = std::log(std::max(centre_value, 1e-300)) - std::log(std::sqrt(2.0 * std::numbers::pi) * sd_t) +
                        log_common - tilt.u * centre;
  return result;
}

// Half the width of the range of r a tilt serves.
double range_half_width(const Tilt& tilt) {
  const double sd_r = std::sqrt(tilt.var_r);
  double width = most_spread * sd_r;
  if (tilt.cov_rt > 0.0) width = std::min(width, most_shift * tilt.var_r * tilt.conditional_sd_t() / tilt.cov_rt);
  return std::max(width, 1.0);
}

// Every r's best value over the ranges computed so far.
struct BestValues {
  std::int64_t first = 0;  // of the uncertain species' richness
  std::vector<double> log_value;
  std::vector<double> error;

  void merge(const RangeValues& range) {
    for (std::size_t i = 0; i < range.log_value.size(); ++i) {
      const std::int64_t r = range.first + static_cast<std::int64_t>(i);
      const auto slot = at(r - first);
      if (slot >= error.size()) continue;
      if (range.error[i] < error[slot]) {
        error[slot] = range.error[i];
        log_value[slot] = range.log_value[i];
      }
    }
  }
};

}  // namespace

SupportPmf tilted_distribution(const std::vector<std::int64_t>& abund, std::int64_t size) {
  std::vector<std::int64_t> sorted;
  std::int64_t total = 0;
  for (const std::int64_t a : abund) {
    if (a < 0) throw std::invalid_argument("abundance " + std::to_string(a) + " is negative");
    if (a > 0) sorted.push_back(a);
    total += a;
  }
  if (size < 0 || size > total) {
    throw std::invalid_argument("a subset of " + std::to_string(size) + " individuals is not possible from " +
                                std::to_string(total));
  }
  std::sort(sorted.begin(), sorted.end());
  const auto species_count = static_cast<std::int64_t>(sorted.size());
  const RichnessSupport support = RichnessSupports(sorted).of(size);
  SupportPmf result;
  if (size == 0 || size == total || support.fewest == support.most) {
    result.first = size == 0 ? 0 : support.most;
    result.values = {1.0};
    return result;
  }

  // A species of abundance a is missed by a subset of size m with chance
  // C(N - a, m) / C(N, m) <= (1 - m / N)^a.
  const double log1m_p0 = std::log1p(-static_cast<double>(size) / static_cast<double>(total));
  const double log_certain = std::log(1e-312) - std::log(static_cast<double>(species_count));
  UncertainSpecies species;
  double certain_miss = 0.0;
  for (const std::int64_t a : sorted) {
    const double log_miss = static_cast<double>(a) * log1m_p0;
    if (log_miss < log_certain) {
      ++species.certain_species;
      species.certain_individuals += a;
      certain_miss += std::exp(std::max(log_miss, -745.0));
      continue;
    }
    if (!species.abundance.empty() && species.abundance.back() == a) {
      ++species.count.back();
    } else {
      species.abundance.push_back(a);
      species.count.push_back(1);
    }
    ++species.species;
  }
  // Below 1e-300 a probability is not bounded relatively: the species taken as present
  // add at most certain_miss to any probability.
  const double certain_error = certain_miss / 1e-300;
  const std::int64_t lowest = std::max<std::int64_t>(support.fewest - species.certain_species, 0);
  const std::int64_t highest = std::min(support.most - species.certain_species, species.species);
  if (species.species == 0 || lowest >= highest) {
    result.first = species.certain_species + std::max<std::int64_t>(lowest, 0);
    result.values = {1.0};
    result.error_bound = certain_error;
    return result;
  }

  SizeDistribution distribution(species, total, size, log1m_p0);
  BestValues best;
  best.first = lowest;
  best.log_value.assign(at(highest - lowest + 1), -std::numeric_limits<double>::infinity());
  best.error.assign(at(highest - lowest + 1), std::numeric_limits<double>::infinity());
  const auto m = static_cast<double>(size);
  const double log_odds0 = std::log(m) - std::log(static_cast<double>(total - size));
  const Tilt centre = tilt_at(species, 0.0, log_odds0);
  const RangeValues middle = distribution.range(centre);
  best.merge(middle);
  // Every tilt taken, as starting points for the saddle points of later ranges.
  std::vector<Tilt> taken{centre};
  const double log_mode = middle.log_estimate;

  // Outwards from the middle, a range at a time, until the values fall below the floor.
  for (const double direction : {1.0, -1.0}) {
    Tilt last_tilt = centre;
    double reached = centre.mean_r + direction * range_half_width(centre);
    double last_width = range_half_width(centre);
    while (direction > 0 ? reached < static_cast<double>(highest) : reached > static_cast<double>(lowest)) {
      double target = std::clamp(reached + direction * last_width, static_cast<double>(lowest) + 0.25,
                                 static_cast<double>(highest) - 0.25);
      Tilt tilt = saddle_point(species, target, m, last_tilt);
      double width = range_half_width(tilt);
      if (std::fabs(target - reached) > width + 1.0) {
        target = reached + direction * width;
        tilt = saddle_point(species, target, m, tilt);
        width = range_half_width(tilt);
      }
      const RangeValues values = distribution.range(tilt);
      best.merge(values);
      taken.push_back(tilt);
      const double next = tilt.mean_r + direction * width;
      reached = direction > 0 ? std::max(reached + 1.0, next) : std::min(reached - 1.0, next);
      last_tilt = tilt;
      last_width = width;
      if (values.log_estimate - log_mode < log_floor) break;
    }
  }

  // Any value above the floor whose bound is still too wide, or that no range gave next
  // to one well above it, gets a range centred on it, then one with more nodes.
  std::vector<int> tries(best.error.size(), 0);
  for (int extra = 0; extra < most_extra_ranges; ++extra) {
    double log_peak = -std::numeric_limits<double>::infinity();
    for (const double v : best.log_value) log_peak = std::max(log_peak, v);
    std::int64_t first_seen = -1;
    std::int64_t last_seen = -1;
    for (std::size_t i = 0; i < best.log_value.size(); ++i) {
      if (best.log_value[i] - log_peak <= log_floor) continue;
      if (first_seen < 0) first_seen = static_cast<std::int64_t>(i);
      last_seen = static_cast<std::int64_t>(i);
    }
    const auto near_floor = [&](std::int64_t i) { return best.log_value[at(i)] - log_peak < log_floor + 60.0; };
    if (first_seen > 0 && !near_floor(first_seen)) --first_seen;
    if (last_seen >= 0 && at(last_seen + 1) < best.error.size() && !near_floor(last_seen)) ++last_seen;
    std::int64_t worst = -1;
    for (std::int64_t i = first_seen; i >= 0 && i <= last_seen; ++i) {
      if (tries[at(i)] >= 3 || !(best.error[at(i)] > wanted_error)) continue;
      if (worst < 0 || best.error[at(i)] > best.error[at(worst)]) worst = i;
    }
    if (worst < 0) break;
    const double target = std::clamp(static_cast<double>(lowest + worst), static_cast<double>(lowest) + 0.25,
                                     static_cast<double>(highest) - 0.25);
    const Tilt& nearest = *std::min_element(taken.begin(), taken.end(), [target](const Tilt& x, const Tilt& y) {
      return std::fabs(x.mean_r - target) < std::fabs(y.mean_r - target);
    });
    const Tilt tilt = saddle_point(species, target, m, nearest);
    best.merge(distribution.range(tilt, std::array{1.0, 4.0, 16.0}[at(tries[at(worst)])]));
    taken.push_back(tilt);
    ++tries[at(worst)];
  }

  // Scaled to total 1; the sum of positive terms errs by at most their largest bound.
  double log_total = -std::numeric_limits<double>::infinity();
  for (const double v : best.log_value) log_total = log_add(log_total, v);
  double largest_error = 0.0;
  std::int64_t first_kept = -1;
  std::int64_t last_kept = -1;
  for (std::size_t i = 0; i < best.log_value.size(); ++i) {
    if (best.log_value[i] - log_total < log_floor) continue;
    if (first_kept < 0) first_kept = static_cast<std::int64_t>(i);
    last_kept = static_cast<std::int64_t>(i);
  }
  // Values below 1e-300 are bounded absolutely, by the floor.
  for (std::int64_t i = first_kept; i <= last_kept; ++i) {
    if (best.log_value[at(i)] - log_total >= log_smallest) largest_error = std::max(largest_error, best.error[at(i)]);
  }
  result.first = species.certain_species + lowest + first_kept;
  for (std::int64_t i = first_kept; i <= last_kept; ++i) {
    const double log_p = best.log_value[at(i)] - log_total;
    result.values.push_back(log_p < log_floor ? 0.0 : std::exp(log_p));
  }
  result.error_bound = 2.0 * largest_error + certain_error;
  return result;
}

}  // namespace richnull::summary
