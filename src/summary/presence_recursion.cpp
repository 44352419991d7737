/*
 * Computes the distribution of how many species are present, run by run of species that share two
 * coefficients, by convolving a state vector indexed by richness with each run's binomial
 * coefficients. trimmed_presence runs this once over chances, trimming states and coefficients at
 * both ends within a drop budget, and records the windows it kept. PresenceRecursion reruns the
 * recursion inside such windows for real or complex coefficients. It alternates two padded
 * buffers, reading the previous run's output and writing the next run's. It holds the windows and
 * counts by reference, so both must outlive it. KernelMaker fills each run's coefficients outwards
 * from the largest.
 */
#include "summary/presence_recursion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace richnull::summary {

namespace {

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// 2^-53, half the spacing of doubles near 1: the unit in which every rounding bound below is
// counted.
constexpr double unit_roundoff = 0x1p-53;
// Half a block of states, as one vector (split by the compiler where the machine's are
// narrower).
constexpr std::int64_t lanes = 8;
using Lanes = double __attribute__((vector_size(lanes * sizeof(double))));
// Beyond these the steps between neighbouring coefficients could overflow.
constexpr double steady_ratio_low = 1e-200;
constexpr double steady_ratio_high = 1e200;

// The total over all runs, which is also the highest richness any state can reach.
std::int64_t species_of(const std::vector<std::int64_t>& count) {
  std::int64_t species = 0;
  for (const std::int64_t c : count) species += c;
  return species;
}

// log C(c, k) for k from 0 to most, summed term by term in long double.
std::vector<long double> log_choose_up_to(std::int64_t c, std::int64_t most) {
  // log C(c, 0) = 0 starts the table, and each entry adds log((c - k)/(k + 1)): for c = 4 the
  // entries are 0, log 4, log 6, log 4, log 1.
  std::vector<long double> table(at(most) + 1, 0.0L);
  for (std::int64_t k = 0; k < most; ++k) {
    table[at(k) + 1] =
        table[at(k)] + std::log(static_cast<long double>(c - k)) - std::log(static_cast<long double>(k + 1));
  }
  return table;
}

// The coefficients g_k = C(c, k) a^(c - k) b^k of (a + b x)^c for k in [k_lo, k_hi], from
// the largest outwards until they fall below the negligible, into re[k] and im[k]: the
// span filled and a bound on the coefficients' relative rounding.
struct KernelSpan {
  // An empty span has last below first, as these defaults 0 and -1 give.
  std::int64_t first = 0;
  std::int64_t last = -1;
  double rounding = 0.0;
};

// Writes g_k into the caller's arrays re and im, indexed by k, which must reach every k that
// make() is asked for.
class KernelMaker {
 public:
  KernelMaker(std::int64_t c, const std::vector<long double>& log_choose, double a, double b_re, double b_im,
              double* re, double* im)
      : c_(c),
        log_choose_(log_choose),
        a_(a),
        b_re_(b_re),
        b_im_(b_im),
        re_(re),
        im_(im),
        b_modulus_(std::hypot(b_re, b_im)),
        log_a_(a > 0.0 ? std::log(a) : 0.0),
        log_b_(b_modulus_ > 0.0 ? std::log(b_modulus_) : 0.0),
        arg_b_(b_modulus_ > 0.0 ? std::atan2(b_im, b_re) : 0.0) {}

  KernelSpan make(std::int64_t k_lo, std::int64_t k_hi) {
    KernelSpan span;
    // With both coefficients 0, every g_k is 0 and the span stays empty.
    if (k_lo > k_hi || (a_ <= 0.0 && b_modulus_ <= 0.0)) return span;
    // Only one coefficient is not 0 where a or b is.
    if (a_ <= 0.0 || b_modulus_ <= 0.0) {
      // a = 0 leaves only b^c at k = c, and b = 0 leaves only a^c at k = 0.
      const std::int64_t k = a_ <= 0.0 ? c_ : 0;
      if (k < k_lo || k > k_hi) return span;
      span.rounding = by_logs(k);
      if (!negligible_at(k)) span.first = span.last = k;
      return span;
    }
    // The moduli are unimodal in k, largest at the mode.
    const auto mode =
        std::clamp(static_cast<std::int64_t>(static_cast<double>(c_ + 1) * b_modulus_ / (a_ + b_modulus_)), k_lo, k_hi);
    // The mode is made from logarithms and is the anchor that both walks multiply out from.
    const double mode_rounding = by_logs(mode);
    // If the largest coefficient in range is negligible, every one is, so the span stays empty.
    if (negligible_at(mode)) return span;
    double steps = 0.0;
    // Both walks share steps, the farthest distance reached by ratios, and raise rounding to the
    // worst coefficient they had to make from logs.
    span.last = walk(mode, k_hi, 1, span.rounding, steps);
    span.first = walk(mode, k_lo, -1, span.rounding, steps);
    // Each step multiplies by a ratio made with a few roundings: at most 12 units per step.
    span.rounding = std::max(span.rounding, mode_rounding + 12.0 * unit_roundoff * steps);
    return span;
  }

 private:
  // g_k from its logarithm, and a bound on its relative rounding.
  double by_logs(std::int64_t k) {
    const auto kd = static_cast<double>(k);
    const auto rest = static_cast<double>(c_ - k);
    const auto log_choose = static_cast<double>(log_choose_[at(k)]);
    const double log_modulus = log_choose + rest * log_a_ + kd * log_b_;
    const double phase = kd * arg_b_;
    const double modulus = std::exp(log_modulus);
    re_[k] = modulus * std::cos(phase);
    im_[k] = modulus * std::sin(phase);
    // exp turns an absolute error in the log into a relative error in g_k, and the phase error
    // carries into cos and sin, so the bound grows with the size of every term summed.
    return 8.0 * unit_roundoff *
           (std::fabs(log_choose) + std::fabs(rest * log_a_) + std::fabs(kd * log_b_) + std::fabs(phase) + 1.0);
  }

  bool negligible_at(std::int64_t k) const {
    // |re| + |im| is at least the modulus, so this holds only when the modulus is below negligible
    // too.
    return std::fabs(re_[k]) + std::fabs(im_[k]) < PresenceRecursion::negligible;
  }

  // From the mode towards end, a step of direction at a time, by the ratio of neighbours
  // where it cannot overflow, else from logarithms: the last k kept.
  std::int64_t walk(std::int64_t mode, std::int64_t end, std::int64_t direction, double& rounding, double& steps) {
    // Steady when |b|/a is moderate enough that multiplying by the step factor cannot overflow or
    // vanish.
    const double ratio = b_modulus_ / a_;
    const bool steady = ratio > steady_ratio_low && ratio < steady_ratio_high;
    // Upwards each step multiplies by b/a; downwards by a/b, written as a · conj(b)/|b|^2.
    const double unit_re = direction > 0 ? b_re_ / a_ : a_ * b_re_ / (b_modulus_ * b_modulus_);
    const double unit_im = direction > 0 ? b_im_ / a_ : -a_ * b_im_ / (b_modulus_ * b_modulus_);
    std::int64_t kept = mode;
    for (std::int64_t k = mode; k != end; k += direction) {
      const std::int64_t next = k + direction;
      if (steady) {
        // C(c, k + 1)/C(c, k) = (c - k)/(k + 1) going up; C(c, k - 1)/C(c, k) = k/(c - k + 1)
        // going down.
        const double factor = direction > 0 ? static_cast<double>(c_ - k) / static_cast<double>(k + 1)
                                            : static_cast<double>(k) / static_cast<double>(c_ - k + 1);
        const double step_re = unit_re * factor;
        const double step_im = unit_im * factor;
        // The complex product of g_k and the step gives g_next.
        re_[next] = re_[k] * step_re - im_[k] * step_im;
        im_[next] = re_[k] * step_im + im_[k] * step_re;
        steps = std::max(steps, static_cast<double>(std::abs(next - mode)));
      } else {
        // by_logs writes g_next itself and returns its rounding.
        rounding = std::max(rounding, by_logs(next));
      }
      // By unimodality every coefficient beyond the first negligible one is smaller still, so the
      // walk stops; that entry stays written but lies outside the span.
      if (negligible_at(next)) break;
      kept = next;
    }
    return kept;
  }

  std::int64_t c_;
  // A reference: the table must outlive the maker.
  const std::vector<long double>& log_choose_;
  double a_;
  double b_re_;
  double b_im_;
  double* re_;
  double* im_;
  // log_a_ and log_b_ are 0 when their base is 0; make() then takes only k = c or k = 0, where
  // they are multiplied by 0.
  double b_modulus_;
  double log_a_;
  double log_b_;
  double arg_b_;
};

KernelSpan binomial_kernel(std::int64_t c, std::int64_t k_lo, std::int64_t k_hi,
                           const std::vector<long double>& log_choose, double a, double b_re, double b_im, double* re,
                           double* im) {
  return KernelMaker(c, log_choose, a, b_re, b_im, re, im).make(k_lo, k_hi);
}

}  // namespace

TrimmedPresence trimmed_presence(const std::vector<double>& absent, const std::vector<double>& present,
                                 const std::vector<std::int64_t>& count, double drop_budget) {
  const std::int64_t species = species_of(count);
  TrimmedPresence result;
  result.windows.first.assign(count.size() + 1, 0);
  result.windows.last.assign(count.size() + 1, 0);
  result.windows.kernel_first.assign(count.size(), 0);
  result.windows.kernel_last.assign(count.size(), 0);
  // Each species gets budget_per_end at each end, so both ends over all species spend drop_budget.
  // For 1e-12 and 100 species this is 5e-15, and a run of 10 gets 2.5e-14 for each of its four
  // tails.
  const double budget_per_end = drop_budget / (2.0 * static_cast<double>(std::max<std::int64_t>(species, 1)));
  std::vector<double> values(at(species) + 2, 0.0);
  std::vector<double> next(at(species) + 2, 0.0);
  std::vector<double> kernel(at(species) + 2, 0.0);
  std::vector<double> kernel_im(at(species) + 2, 0.0);
  // Before any species, richness 0 is certain.
  values[0] = 1.0;
  std::int64_t first = 0;
  std::int64_t last = 0;
  for (std::size_t run = 0; run < count.size(); ++run) {
    const std::int64_t c = count[run];
    // Half of the run's budget at each end goes on the kernel's tails, half on the values'.
    const double end_budget = 0.5 * static_cast<double>(c) * budget_per_end;
    const std::vector<long double> log_choose = log_choose_up_to(c, c);
    // The kernel spans the whole 0..c; with imaginary part 0, kernel_im is only scratch.
    const KernelSpan span =
        binomial_kernel(c, 0, c, log_choose, absent[run], present[run], 0.0, kernel.data(), kernel_im.data());
    // Dropping g_k removes g_k times every current value, so the mass lost is g_k · old_mass.
    double old_mass = 0.0;
    for (std::int64_t r = first; r <= last; ++r) old_mass += values[at(r)];
    std::int64_t k_first = span.first;
    std::int64_t k_last = span.last;
    double tail = kernel[at(k_first)];
    // Each tail goes from the outside in while its running sum stays within end_budget. The loops
    // stop when first meets last, so at least one coefficient stays.
    while (k_first < k_last && tail <= end_budget) {
      result.dropped += kernel[at(k_first)] * old_mass;
      ++k_first;
      tail += kernel[at(k_first)];
    }
    tail = kernel[at(k_last)];
    while (k_last > k_first && tail <= end_budget) {
      result.dropped += kernel[at(k_last)] * old_mass;
      --k_last;
      tail += kernel[at(k_last)];
    }
    result.windows.kernel_first[run] = k_first;
    result.windows.kernel_last[run] = k_last;
    const std::int64_t new_first = first + k_first;
    const std::int64_t new_last = last + k_last;
    // Only the new window is zeroed; entries of next beyond it may hold older values, but only
    // states within the window are read.
    std::fill(next.begin() + new_first, next.begin() + new_last + 1, 0.0);
    for (std::int64_t k = k_first; k <= k_last; ++k) {
      const double g = kernel[at(k)];
      for (std::int64_t r = first; r <= last; ++r) next[at(r + k)] += g * values[at(r)];
    }
    first = new_first;
    last = new_last;
    // The ends go while the mass they take stays within the budget of this run.
    double dropped = next[at(first)];
    while (first < last && dropped <= end_budget) {
      result.dropped += next[at(first)];
      ++first;
      dropped += next[at(first)];
    }
    dropped = next[at(last)];
    while (last > first && dropped <= end_budget) {
      result.dropped += next[at(last)];
      --last;
      dropped += next[at(last)];
    }
    // binomial_kernel also leaves out up to c + 1 coefficients below negligible, each losing at
    // most negligible · old_mass.
    result.dropped += static_cast<double>(c + 1) * PresenceRecursion::negligible * old_mass;
    std::swap(values, next);
    // Entry run + 1 is the window after this run; entry 0 stays 0..0, the certain start.
    result.windows.first[run + 1] = first;
    result.windows.last[run + 1] = last;
  }
  result.values.assign(values.begin() + first, values.begin() + last + 1);
  return result;
}

PresenceRecursion::PresenceRecursion(const PresenceWindows& windows, const std::vector<std::int64_t>& count)
    : windows_(windows), count_(count), log_choose_(count.size()) {
  std::int64_t widest = 0;
  std::int64_t longest_kernel = 0;
  for (std::size_t run = 0; run < count.size(); ++run) {
    widest = std::max(widest, windows.last[run + 1]);
    const std::int64_t most = kernel_range(run).second;
    longest_kernel = std::max(longest_kernel, most);
    // Single species go through real_step and complex_step without a kernel, so they need no
    // table.
    if (count[run] > 1) log_choose_[run] = log_choose_up_to(count[run], std::max<std::int64_t>(most, 0));
  }
  // Room for richness 0 to widest, plus a block of zero padding on either side, reached through
  // re(b) and im(b) offset by block.
  const auto room = at(widest + 1 + 2 * block);
  for (std::size_t b = 0; b < 2; ++b) {
    re_[b].assign(room, 0.0);
    im_[b].assign(room, 0.0);
  }
  // Indexed by k, up to the largest k any run can use.
  kernel_re_.assign(at(longest_kernel) + 1, 0.0);
  kernel_im_.assign(at(longest_kernel) + 1, 0.0);
}

std::pair<std::int64_t, std::int64_t> PresenceRecursion::kernel_range(std::size_t run) const {
  // A state in the old window [lo, hi] reaches the new window [new_lo, new_hi] only for new_lo -
  // hi <= k <= new_hi - lo. E.g. old 3..7, new 5..12, c = 6, trimmed span 1..5: k runs from max(1,
  // -2) = 1 to min(5, 9) = 5.
  const std::int64_t k_lo = std::max(windows_.kernel_first[run], windows_.first[run + 1] - windows_.last[run]);
  const std::int64_t k_hi = std::min(windows_.kernel_last[run], windows_.last[run + 1] - windows_.first[run]);
  return {std::max<std::int64_t>(k_lo, 0), std::min(k_hi, count_[run])};
}

// The states just outside the new window may hold what an earlier pass left there.
void PresenceRecursion::clear_margins(std::size_t run) {
  const auto [lo, hi, new_lo, new_hi] = run_window(run);
  // The buffer this run wrote.
  const std::size_t to = 1 - final_;
  for (double* values : {re(to), im(to)}) {
    // The run methods write whole blocks, up to block - 1 states past new_hi, and the next run
    // reads up to block - 1 states past either end of this window, so both bands must hold 0.
    std::fill(values + new_lo - block, values + new_lo, 0.0);
    std::fill(values + new_hi + 1, values + new_hi + 1 + block, 0.0);
  }
}

void PresenceRecursion::real_step(std::size_t run, double absent, double present) {
  const auto [lo, hi, new_lo, new_hi] = run_window(run);
  const double* __restrict old = re(final_);
  double* __restrict out = re(1 - final_);
  // The states outside the old window are 0.
  for (std::int64_t r = new_lo; r <= new_hi; ++r) out[r] = absent * old[r] + present * old[r - 1];
}

// out[r] = sum over k of kernel[k] old[r - k], a block of states at a time, kept in
// registers while the kernel passes; the old values are 0 beyond their window.
void PresenceRecursion::real_run(std::size_t run, std::int64_t first_k, std::int64_t last_k) {
  const auto [lo, hi, new_lo, new_hi] = run_window(run);
  const double* __restrict old = re(final_);
  double* __restrict out = re(1 - final_);
  const double* __restrict kernel = kernel_re_.data();
  for (std::int64_t r0 = new_lo; r0 <= new_hi; r0 += block) {
    Lanes sum_low{};
    Lanes sum_high{};
    // k is limited so that the sixteen states read, old[r0 - k] to old[r0 - k + 15], overlap the
    // old window; they then lie within a block of its ends, where the margin is 0.
    const std::int64_t k_from = std::max(first_k, r0 - hi);
    const std::int64_t k_to = std::min(last_k, r0 + block - 1 - lo);
    for (std::int64_t k = k_from; k <= k_to; ++k) {
      const double* from = old + r0 - k;
      Lanes low;
      Lanes high;
      std::memcpy(&low, from, sizeof low);
      std::memcpy(&high, from + lanes, sizeof high);
      // Every state takes its terms in k ascending.
      sum_low += kernel[k] * low;
      sum_high += kernel[k] * high;
    }
    std::memcpy(out + r0, &sum_low, sizeof sum_low);
    std::memcpy(out + r0 + lanes, &sum_high, sizeof sum_high);
  }
}

const double* PresenceRecursion::real(const std::vector<double>& absent, const std::vector<double>& present) {
  final_ = 0;
  // Only buffer 0 is cleared: each run writes its whole new window into the other buffer, and
  // clear_margins zeroes the band around it before that buffer is read.
  std::fill(re_[0].begin(), re_[0].end(), 0.0);
  re(0)[0] = 1.0;
  negligible_total_ = 0.0;
  for (std::size_t run = 0; run < count_.size(); ++run) {
    const std::int64_t c = count_[run];
    // A single species is one step of the recursion, cheaper than building a kernel.
    if (c == 1) {
      real_step(run, absent[run], present[run]);
    } else {
      const auto [k_lo, k_hi] = kernel_range(run);
      const KernelSpan span = binomial_kernel(c, k_lo, k_hi, log_choose_[run], absent[run], present[run], 0.0,
                                              kernel_re_.data(), kernel_im_.data());
      // Up to c + 1 coefficients below negligible are left out, and with every value at most 1
      // each can cost at most negligible.
      negligible_total_ += static_cast<double>(c + 1) * negligible;
      real_run(run, span.first, span.last);
    }
    clear_margins(run);
    final_ = 1 - final_;
  }
  // After the last flip, final_ names the buffer the last run wrote.
  return re(final_);
}

void PresenceRecursion::complex_step(std::size_t run, double absent, double present_re, double present_im) {
  const auto [lo, hi, new_lo, new_hi] = run_window(run);
  const double* __restrict old_re = re(final_);
  const double* __restrict old_im = im(final_);
  double* __restrict out_re = re(1 - final_);
  double* __restrict out_im = im(1 - final_);
  // The states outside the old window are 0.
  for (std::int64_t r = new_lo; r <= new_hi; ++r) {
    // The state at richness r - 1, which a present species moves to r.
    const double pr = old_re[r - 1];
    const double pi = old_im[r - 1];
    // present · old[r - 1] as a complex product.
    out_re[r] = absent * old_re[r] + (present_re * pr - present_im * pi);
    out_im[r] = absent * old_im[r] + (present_re * pi + present_im * pr);
  }
}

void PresenceRecursion::complex_run(std::size_t run, std::int64_t first_k, std::int64_t last_k) {
  const auto [lo, hi, new_lo, new_hi] = run_window(run);
  const double* __restrict old_re = re(final_);
  const double* __restrict old_im = im(final_);
  double* __restrict out_re = re(1 - final_);
  double* __restrict out_im = im(1 - final_);
  const double* __restrict kernel_re = kernel_re_.data();
  const double* __restrict kernel_im = kernel_im_.data();
  for (std::int64_t r0 = new_lo; r0 <= new_hi; r0 += block) {
    Lanes re_low{};
    Lanes re_high{};
    Lanes im_low{};
    Lanes im_high{};
    const std::int64_t k_from = std::max(first_k, r0 - hi);
    const std::int64_t k_to = std::min(last_k, r0 + block - 1 - lo);
    for (std::int64_t k = k_from; k <= k_to; ++k) {
      const double gr = kernel_re[k];
      const double gi = kernel_im[k];
      Lanes vr_low;
      Lanes vr_high;
      Lanes vi_low;
      Lanes vi_high;
      std::memcpy(&vr_low, old_re + r0 - k, sizeof vr_low);
      std::memcpy(&vr_high, old_re + r0 - k + lanes, sizeof vr_high);
      std::memcpy(&vi_low, old_im + r0 - k, sizeof vi_low);
      std::memcpy(&vi_high, old_im + r0 - k + lanes, sizeof vi_high);
      // The complex product g · old: real part gr vr - gi vi, imaginary part gr vi + gi vr.
      re_low += gr * vr_low - gi * vi_low;
      re_high += gr * vr_high - gi * vi_high;
      im_low += gr * vi_low + gi * vr_low;
      im_high += gr * vi_high + gi * vr_high;
    }
    std::memcpy(out_re + r0, &re_low, sizeof re_low);
    std::memcpy(out_re + r0 + lanes, &re_high, sizeof re_high);
    std::memcpy(out_im + r0, &im_low, sizeof im_low);
    std::memcpy(out_im + r0 + lanes, &im_high, sizeof im_high);
  }
}

void PresenceRecursion::complex(const std::vector<double>& absent, const std::vector<double>& present_re,
                                const std::vector<double>& present_im) {
  final_ = 0;
  std::fill(re_[0].begin(), re_[0].end(), 0.0);
  std::fill(im_[0].begin(), im_[0].end(), 0.0);
  re(0)[0] = 1.0;
  run_rounding_ = 0.0;
  negligible_total_ = 0.0;
  for (std::size_t run = 0; run < count_.size(); ++run) {
    const std::int64_t c = count_[run];
    if (c == 1) {
      complex_step(run, absent[run], present_re[run], present_im[run]);
    } else {
      const auto [k_lo, k_hi] = kernel_range(run);
      const KernelSpan span = binomial_kernel(c, k_lo, k_hi, log_choose_[run], absent[run], present_re[run],
                                              present_im[run], kernel_re_.data(), kernel_im_.data());
      complex_run(run, span.first, span.last);
      // Each value sums at most span-length products of two roundings each.
      run_rounding_ += span.rounding + 2.0 * unit_roundoff * static_cast<double>(span.last - span.first + 3);
      negligible_total_ += static_cast<double>(c + 1) * negligible;
    }
    clear_margins(run);
    final_ = 1 - final_;
  }
}

}  // namespace richnull::summary
