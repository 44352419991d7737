#include "summary/tilted_range.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "summary/compensated_sum.h"
#include "summary/presence_recursion.h"
#include "summary/present_species.h"

namespace richnull::summary {

namespace {

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

constexpr double unit_roundoff = 0x1p-53;
constexpr double long_roundoff = 0x1p-63;
const double infinity = std::numeric_limits<double>::infinity();
// Mass of the tilted law the recursion may trim. It enters every value's bound; the
// values a range serves lie within about 7 standard deviations of its centre, above
// 1e-17 of the law there, where it adds below a part in 10^12.
constexpr double drop_budget = 1e-30;
// T given r within this many of its standard deviations of the size.
constexpr double most_shift = 4.0;
constexpr std::int64_t fewest_nodes = 48;

struct Complex {
  double re = 0.0;
  double im = 0.0;
};

Complex exp_of(double log_modulus, double phase) {
  const double modulus = std::exp(log_modulus);
  return {modulus * std::cos(phase), modulus * std::sin(phase)};
}

// log |1 - p + p e^{i theta}|, from log1p.
double log_modulus_at(double p, double theta) {
  const double half_sine = std::sin(0.5 * theta);
  return 0.5 * std::log1p(-4.0 * p * (1.0 - p) * half_sine * half_sine);
}

// The largest arg(1 - p + p e^{i theta}) for theta in [near, far] within [0, pi]: it
// rises from 0 and, for p below 1/2, falls back to 0 after its peak at
// cos(theta) = -p / (1 - p).
double left_out_phase(double p, double near, double far) {
  const auto phase = [p](double theta) { return std::atan2(p * std::sin(theta), 1.0 - p + p * std::cos(theta)); };
  double most = std::max(phase(near), phase(far));
  if (p < 0.5) {
    const double peak = std::acos(-p / (1.0 - p));
    if (peak > near && peak < far) most = std::max(most, phase(peak));
  }
  return most;
}

// A bound on |(z^a e^{i a phase} - alpha) / beta|, at most 1, for z^a between e^log_far
// and e^log_near and a phase of at most phase: |w - alpha|^2 is (|w| - alpha)^2 plus
// 2 alpha |w| (1 - cos(arg w)). A part in 10^12 covers the rounding.
double block_majorant(const RunTilt& run, double a, double log_near, double log_far, double phase) {
  const double near = std::exp(a * log_near);
  const double far = std::exp(a * log_far);
  const double radial = std::max(std::fabs(near - run.alpha), std::fabs(far - run.alpha));
  const double turn = a * phase >= std::numbers::pi ? 2.0 : 1.0 - std::cos(a * phase);
  const double bound = std::sqrt(radial * radial + 2.0 * run.alpha * near * turn) / run.beta;
  return std::min(1.0, bound * (1.0 + 1e-12));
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
  const auto grown = static_cast<double>(c * small_p * t);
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

// (1 - p + p e^{i theta})^a - alpha, over beta: directly where alpha is small, and as
// alpha expm1(a log(1 + p e^{i theta} / (1 - p))) where it is near 1.
Complex drawn_share(const RunTilt& run, double a, double p, double theta, double log_modulus, double phase) {
  if (run.alpha < 0.5) {
    const Complex power = exp_of(a * log_modulus, a * phase);
    return {(power.re - run.alpha) / run.beta, power.im / run.beta};
  }
  const double w_re = p * std::cos(theta) / (1.0 - p);
  const double w_im = p * std::sin(theta) / (1.0 - p);
  const double z_re = a * 0.5 * std::log1p(2.0 * w_re + w_re * w_re + w_im * w_im);
  const double z_im = a * std::atan2(w_im, 1.0 + w_re);
  const double half_z = std::sin(0.5 * z_im);
  const double scale = run.alpha / run.beta;
  return {scale * (std::expm1(z_re) * std::cos(z_im) - 2.0 * half_z * half_z), scale * std::exp(z_re) * std::sin(z_im)};
}

// log((1 - p + p rho)^a - alpha).
double log_drawn_at(const RunTilt& run, double a, double p, double rho) {
  if (run.alpha < 0.5) {
    const double power = a * std::log1p(p * (rho - 1.0));
    return power + std::log1p(-std::exp(run.log_alpha - power));
  }
  return run.log_alpha + std::log(std::expm1(a * std::log1p(p * rho / (1.0 - p))));
}

// log P_p(T = size) - log P_p0(T = size) for T binomial over total individuals, and in
// magnitude what bounds its rounding in units of the roundoff. log(p / p0) is taken by
// log1p near 1 and as a difference of logarithms elsewhere: far from p0, as at a tilt for
// a smaller size than the group's middle, p - p0 would cancel in p0.
double log_binomial_shift(double p, double p0, double log1m_p, double log1m_p0, std::int64_t total, std::int64_t size,
                          double& magnitude) {
  const auto m = static_cast<double>(size);
  const auto rest = static_cast<double>(total - size);
  const bool near = p > 0.5 * p0 && p < 2.0 * p0;
  const double log_ratio = near ? std::log1p((p - p0) / p0) : std::log(p) - std::log(p0);
  const double up = m * log_ratio;
  const double down = rest * (log1m_p - log1m_p0);
  magnitude = std::fabs(up) + std::fabs(down) + (near ? 0.0 : m * (std::fabs(std::log(p)) + std::fabs(std::log(p0))));
  return up + down;
}

}  // namespace

// What every part of a range shares: the tilt per run, the trimmed recursion's windows
// and the rule's nodes.
struct TiltedRanges::Setup {
  const Tilt* tilt = nullptr;
  double p = 0.0;
  double log1m_p = 0.0;
  std::vector<RunTilt> run;
  std::vector<double> absent;
  std::vector<double> present;
  double log_mgf = 0.0;  // log E_p[exp(u R)], each species' log(alpha + exp(u) beta)
  double log_mgf_magnitude = 0.0;
  TrimmedPresence trimmed;
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::size_t width = 0;
  double sd_t = 0.0;
  std::int64_t nodes = 0;
  std::int64_t used = 0;
  double spacing = 0.0;
  std::optional<PresenceRecursion> recursion;  // over trimmed's windows
};

// The rule's sum for every r of the range and the bound on its rounding: per node and r
// where own moduli were asked for, else as a share of the majorant.
struct TiltedRanges::NodeSums {
  std::vector<double> sum;
  std::vector<double> rounding;
  double rounding_share = 0.0;
};

TiltedRanges::TiltedRanges(const UncertainSpecies& species, std::int64_t total, std::vector<std::int64_t> sizes)
    : species_(species), total_(total), sizes_(std::move(sizes)) {
  for (const std::int64_t size : sizes_) {
    log1m_p0_.push_back(std::log1p(-static_cast<double>(size) / static_cast<double>(total)));
  }
}

TiltedRanges::Setup TiltedRanges::setup(const Tilt& tilt, double more_nodes) const {
  Setup s;
  s.tilt = &tilt;
  const std::size_t runs = species_.abundance.size();
  s.p = tilt.p;
  // Every factor takes the same p, the double itself: log(1 - p) from it, exactly as
  // 1 - p is above 1/2, not from the log odds.
  s.log1m_p = s.p > 0.5 ? std::log(1.0 - s.p) : std::log1p(-s.p);
  s.run.resize(runs);
  s.absent.resize(runs);
  s.present.resize(runs);
  CompensatedSum log_mgf;
  for (std::size_t j = 0; j < runs; ++j) {
    s.run[j] = run_tilt(species_.abundance[j], s.log1m_p, tilt.u);
    s.absent[j] = std::exp(s.run[j].log_absent);
    s.present[j] = s.run[j].present;
    const auto c = static_cast<double>(species_.count[j]);
    log_mgf.add(c * (s.run[j].log_alpha - s.run[j].log_absent));
    s.log_mgf_magnitude += std::fabs(c * s.run[j].log_alpha) + std::fabs(c * s.run[j].log_absent);
  }
  s.log_mgf = log_mgf.value();
  s.trimmed = trimmed_presence(s.absent, s.present, species_.count, drop_budget);
  s.first = s.trimmed.windows.first.back();
  s.last = s.trimmed.windows.last.back();
  s.width = at(s.last - s.first + 1);
  // K nodes around the circle, wide enough apart in T for the spread of T given r (at
  // least fewest_nodes, so that the aliasing of small sizes, which lies only a few dozen
  // individuals away, stays far below the bound wanted), and of those the ones near 0
  // where the integrand has its mass.
  s.sd_t = std::max(tilt.conditional_sd_t(), 0.25);
  s.nodes =
      std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil((most_shift + 10.0) * s.sd_t)) + 4, fewest_nodes);
  s.spacing = 2.0 * std::numbers::pi / static_cast<double>(s.nodes);
  s.used = std::min(s.nodes / 2, static_cast<std::int64_t>(std::ceil(more_nodes * 8.5 / s.sd_t / s.spacing)) + 1);
  return s;
}

std::vector<TiltedRanges::NodeSums> TiltedRanges::node_sums(Setup& s, double more_nodes) const {
  const std::size_t runs = species_.abundance.size();
  const auto certain = static_cast<double>(species_.certain_individuals);
  PresenceRecursion& recursion = *s.recursion;
  std::vector<NodeSums> result(sizes_.size(),
                               NodeSums{std::vector<double>(s.width, 0.0), std::vector<double>(s.width, 0.0), 0.0});
  // The rounding of each node is bounded by the recursion over the moduli of its
  // coefficients: at the first try that of the node at 0, which bounds them all; at a
  // retry, the node's own, which also follows the decay of the integrand.
  const bool own_moduli = more_nodes > 1.0;
  std::vector<double> modulus(runs);
  std::vector<double> present_re(runs);
  std::vector<double> present_im(runs);
  std::vector<double> shares(sizes_.size());
  std::vector<double> factor_moduli(sizes_.size());
  for (std::int64_t k = 0; k <= s.used; ++k) {
    const double theta = s.spacing * static_cast<double>(k);
    const double log_modulus = log_modulus_at(s.p, theta);
    const double half_sine = std::sin(0.5 * theta);
    const double phase = std::atan2(s.p * std::sin(theta), 1.0 - 2.0 * s.p * half_sine * half_sine);
    double node_rounding = static_cast<double>(species_.species) * 8.0 * unit_roundoff;
    for (std::size_t j = 0; j < runs; ++j) {
      const auto a = static_cast<double>(species_.abundance[j]);
      const Complex drawn = drawn_share(s.run[j], a, s.p, theta, log_modulus, phase);
      present_re[j] = s.present[j] * drawn.re;
      present_im[j] = s.present[j] * drawn.im;
      node_rounding += static_cast<double>(species_.count[j]) * 4.0 * unit_roundoff * a * std::fabs(phase);
    }
    recursion.complex(s.absent, present_re, present_im);
    node_rounding += recursion.run_rounding();
    const bool single = k == 0 || (k == s.nodes / 2 && s.nodes % 2 == 0);
    const double weight = (single ? 1.0 : 2.0) / static_cast<double>(s.nodes);
    const double* re = recursion.result_re();
    const double* im = recursion.result_im();
    for (std::size_t z = 0; z < sizes_.size(); ++z) {
      // The certain species' factor and e^{-i size theta}: their phases are large and their
      // difference small (certain_factor_phase).
      const CertainPhase certain_phase = certain_factor_phase(species_.certain_individuals, sizes_[z], s.p, theta);
      const Complex factor = exp_of(certain * log_modulus, certain_phase.phase);
      const double size_rounding = node_rounding + certain_phase.rounding +
                                   4.0 * unit_roundoff * certain * std::fabs(log_modulus) + 8.0 * unit_roundoff;
      for (std::size_t i = 0; i < s.width; ++i) {
        const std::size_t r = at(s.first) + i;
        result[z].sum[i] += weight * (factor.re * re[r] - factor.im * im[r]);
      }
      shares[z] = weight * (size_rounding + static_cast<double>(s.used + 1) * unit_roundoff);
      factor_moduli[z] = std::hypot(factor.re, factor.im);
      if (!own_moduli) result[z].rounding_share += shares[z];
    }
    if (!own_moduli) continue;
    // After the sums: this recursion takes the place of the node's values.
    for (std::size_t j = 0; j < runs; ++j) modulus[j] = std::hypot(present_re[j], present_im[j]);
    const double* moduli = recursion.real(s.absent, modulus);
    for (std::size_t z = 0; z < sizes_.size(); ++z) {
      for (std::size_t i = 0; i < s.width; ++i) {
        result[z].rounding[i] +=
            shares[z] * factor_moduli[z] * (moduli[at(s.first) + i] + recursion.negligible_total());
      }
    }
  }
  return result;
}

// The nodes left out, by their distance from node 0 (min(k, nodes - k)), in blocks of
// doubling length. Over a block, |1 - p + p e^{i theta}| = z lies between its values at
// the block's ends (it falls as |theta| grows to pi), and its phase below its largest
// there (left_out_phase); a species' present term is (z^a e^{i a phase} - alpha) / beta,
// whose modulus those bound (block_majorant). The majorants' recursion times the block's
// nodes bounds the block. Once a block adds a thousandth of what came before, one more
// block takes every node left.
std::vector<double> TiltedRanges::left_out_bound(Setup& s) const {
  std::vector<double> left_out(s.width, 0.0);
  const std::int64_t farthest = s.nodes / 2;
  if (s.used >= farthest) return left_out;
  const auto certain = static_cast<double>(species_.certain_individuals);
  const auto nodes_at = [&](std::int64_t from, std::int64_t to) {
    // Two nodes at every distance below half the nodes, one at half of an even number.
    const std::int64_t both = std::min(to, (s.nodes - 1) / 2) - from + 1;
    return 2 * std::max<std::int64_t>(both, 0) + (s.nodes % 2 == 0 && to == farthest ? 1 : 0);
  };
  std::vector<double> majorant(s.run.size());
  PresenceRecursion& recursion = *s.recursion;
  std::int64_t from = s.used + 1;
  bool last_block = false;
  for (std::int64_t length = 1; from <= farthest; length *= 2) {
    const std::int64_t to = last_block ? farthest : std::min(farthest, from + length - 1);
    const double near = s.spacing * static_cast<double>(from);
    const double far = s.spacing * static_cast<double>(to);
    const double log_near = log_modulus_at(s.p, near);
    const double log_far = log_modulus_at(s.p, far);
    const double phase = left_out_phase(s.p, near, far);
    for (std::size_t j = 0; j < s.run.size(); ++j) {
      majorant[j] =
          s.present[j] * block_majorant(s.run[j], static_cast<double>(species_.abundance[j]), log_near, log_far, phase);
    }
    const double* values = recursion.real(s.absent, majorant);
    const double scale = std::exp(certain * log_near) / static_cast<double>(s.nodes);
    const auto count = static_cast<double>(nodes_at(from, to));
    bool small = true;
    for (std::size_t i = 0; i < s.width; ++i) {
      const double v = values[at(s.first) + i];
      // Every r of the range is possible, so a 0 is an underflow and bounds nothing.
      const double block = v > 0.0 ? count * scale * (v + recursion.negligible_total()) : infinity;
      small = small && block <= 1e-3 * left_out[i];
      left_out[i] += block;
    }
    last_block = small;
    from = to + 1;
  }
  return left_out;
}

// The aliasing: the rule gives the sum over T = size + j nodes of the joint chance; those
// with j != 0 are bounded by Chernoff's bound at rho = e^{+-s}, for each r at the better
// of two s near the one a normal or Poisson T would ask for.
TiltedRanges::ChernoffValues TiltedRanges::chernoff_values(Setup& s, double rho) const {
  const std::size_t runs = s.run.size();
  std::vector<double> log_stay(runs);
  std::vector<double> log_come(runs);
  for (std::size_t j = 0; j < runs; ++j) {
    const auto a = static_cast<double>(species_.abundance[j]);
    log_stay[j] = s.run[j].log_absent;
    log_come[j] = s.run[j].log_present + log_drawn_at(s.run[j], a, s.p, rho) - s.run[j].log_beta;
  }
  // The weights at rho may put the range's r far in the tail of the law they make, where
  // the recursion would underflow: a weight exp(shift) per present species brings that
  // law's mean back to the range's middle, and is divided out.
  ChernoffValues result;
  result.shift = centring_shift(log_stay, log_come, species_.count, 0.5 * static_cast<double>(s.first + s.last));
  std::vector<double> stay(runs);
  std::vector<double> come(runs);
  CompensatedSum log_scale;
  for (std::size_t j = 0; j < runs; ++j) {
    const double log_both = log_add(log_stay[j], log_come[j] + result.shift);
    stay[j] = std::exp(log_stay[j] - log_both);
    come[j] = std::exp(log_come[j] + result.shift - log_both);
    log_scale.add(static_cast<double>(species_.count[j]) * log_both);
  }
  log_scale.add(static_cast<double>(species_.certain_individuals) * std::log1p(s.p * (rho - 1.0)));
  result.log_scale = log_scale;
  result.values = s.recursion->real(stay, come);
  return result;
}

// Each r's bound, the smaller of best and the expectation at rho over rho^limit, where
// log_limit is log rho^limit.
void TiltedRanges::take_smaller_bounds(const Setup& s, const ChernoffValues& at_rho, double log_limit,
                                       std::vector<double>& best) {
  CompensatedSum log_scale = at_rho.log_scale;
  log_scale.add(-log_limit);
  for (std::size_t i = 0; i < s.width; ++i) {
    const double v = at_rho.values[at(s.first) + i];
    const double r = static_cast<double>(s.first) + static_cast<double>(i);
    // Every r of the range is possible, so a 0 is an underflow and bounds nothing.
    const double bound = v + s.recursion->negligible_total();
    if (v > 0.0) best[i] = std::min(best[i], std::exp(log_scale.value() + std::log(bound) - at_rho.shift * r));
  }
}

std::vector<std::vector<double>> TiltedRanges::aliasing_bound(Setup& s) const {
  std::vector<std::vector<double>> aliased(sizes_.size(), std::vector<double>(s.width, 0.0));
  // For a normal T the best s is distance / variance, for a Poisson one log(1 + that).
  const auto nodes = static_cast<double>(s.nodes);
  const double normal_s = std::clamp(std::log1p((nodes - most_shift * s.sd_t) / (s.sd_t * s.sd_t)), 1e-9, 30.0);
  std::vector<std::vector<double>> best(sizes_.size(), std::vector<double>(s.width));
  for (const double sign : {1.0, -1.0}) {
    for (auto& size_best : best) std::fill(size_best.begin(), size_best.end(), infinity);
    for (const double share : {1.0, 0.35}) {
      const double chernoff = share * normal_s;
      const ChernoffValues at_rho = chernoff_values(s, std::exp(sign * chernoff));
      for (std::size_t z = 0; z < sizes_.size(); ++z) {
        // The aliased sizes lie a whole turn of nodes away.
        const double limit = static_cast<double>(sizes_[z]) + sign * nodes;
        if (limit >= 0.0) take_smaller_bounds(s, at_rho, limit * sign * chernoff, best[z]);
      }
    }
    for (std::size_t z = 0; z < sizes_.size(); ++z) {
      if (static_cast<double>(sizes_[z]) + sign * nodes < 0.0) continue;
      for (std::size_t i = 0; i < s.width; ++i) aliased[z][i] += best[z][i];
    }
  }
  return aliased;
}

std::vector<RangeValues> TiltedRanges::range(const Tilt& tilt, double more_nodes) const {
  Setup s = setup(tilt, more_nodes);
  // Over the windows where s stays, now that it will not move.
  s.recursion.emplace(s.trimmed.windows, species_.count);
  const std::vector<NodeSums> sums = node_sums(s, more_nodes);
  const std::vector<double> left_out = left_out_bound(s);
  const std::vector<std::vector<double>> aliased = aliasing_bound(s);

  std::vector<RangeValues> results(sizes_.size());
  for (std::size_t z = 0; z < sizes_.size(); ++z) {
    RangeValues& result = results[z];
    result.first = s.first;
    result.log_value.assign(s.width, -infinity);
    result.error.assign(s.width, infinity);
    double shift_magnitude = 0.0;
    const double p0 = -std::expm1(log1m_p0_[z]);
    const double log_shift = log_binomial_shift(s.p, p0, s.log1m_p, log1m_p0_[z], total_, sizes_[z], shift_magnitude);
    const double log_common = s.log_mgf - log_shift;
    for (std::size_t i = 0; i < s.width; ++i) {
      const auto r = static_cast<double>(s.first + static_cast<std::int64_t>(i));
      const double scale_error =
          8.0 * unit_roundoff * (s.log_mgf_magnitude + shift_magnitude + std::fabs(tilt.u * r) + 1.0);
      // A majorant that underflowed to 0 bounds nothing.
      const double majorant = s.trimmed.values[i] > 0.0 ? s.trimmed.values[i] : infinity;
      const double error = aliased[z][i] + left_out[i] + majorant * sums[z].rounding_share + sums[z].rounding[i] +
                           s.trimmed.dropped + s.recursion->negligible_total();
      const double value = sums[z].sum[i];
      if (value > 0.0 && error < 0.5 * value) {
        result.log_value[i] = std::log(value) + log_common - tilt.u * r;
        result.error[i] = error / value + scale_error;
      }
    }
    const double centre =
        std::clamp(std::round(tilt.mean_r), static_cast<double>(s.first), static_cast<double>(s.last));
    const double centre_value = s.trimmed.values[at(static_cast<std::int64_t>(centre) - s.first)];
    result.log_estimate = std::log(std::max(centre_value, 1e-300)) -
                          std::log(std::sqrt(2.0 * std::numbers::pi) * s.sd_t) + log_common - tilt.u * centre;
  }
  return results;
}

}  // namespace richnull::summary
