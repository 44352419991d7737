#include "summary/presence_recursion.h"

#include <algorithm>

namespace richnull::summary {

namespace {

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

std::int64_t species_of(const std::vector<std::int64_t>& count) {
  std::int64_t species = 0;
  for (const std::int64_t c : count) species += c;
  return species;
}

}  // namespace

TrimmedPresence trimmed_presence(const std::vector<double>& absent, const std::vector<double>& present,
                                 const std::vector<std::int64_t>& count, double drop_budget) {
  const std::int64_t species = species_of(count);
  TrimmedPresence result;
  result.windows.first.assign(at(species) + 1, 0);
  result.windows.last.assign(at(species) + 1, 0);
  const double budget_per_end = drop_budget / (2.0 * static_cast<double>(std::max<std::int64_t>(species, 1)));
  std::vector<double> values(at(species) + 2, 0.0);
  std::vector<double> next(at(species) + 2, 0.0);
  values[0] = 1.0;
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t i = 0;
  for (std::size_t run = 0; run < count.size(); ++run) {
    const double a = absent[run];
    const double b = present[run];
    for (std::int64_t k = 0; k < count[run]; ++k) {
      next[at(first)] = a * values[at(first)];
      for (std::int64_t r = first + 1; r <= last; ++r) next[at(r)] = a * values[at(r)] + b * values[at(r - 1)];
      next[at(last + 1)] = b * values[at(last)];
      ++last;
      // The ends go while the mass they take stays within the budget of this species.
      double dropped = next[at(first)];
      while (first < last && dropped <= budget_per_end) {
        result.dropped += next[at(first)];
        ++first;
        dropped += next[at(first)];
      }
      dropped = next[at(last)];
      while (last > first && dropped <= budget_per_end) {
        result.dropped += next[at(last)];
        --last;
        dropped += next[at(last)];
      }
      std::swap(values, next);
      ++i;
      result.windows.first[at(i)] = first;
      result.windows.last[at(i)] = last;
    }
  }
  result.values.assign(values.begin() + first, values.begin() + last + 1);
  return result;
}

PresenceRecursion::PresenceRecursion(const PresenceWindows& windows) : windows_(windows) {
  const std::size_t room = windows.first.size() + 1;
  for (std::size_t b = 0; b < 2; ++b) {
    re_[b].assign(room, 0.0);
    im_[b].assign(room, 0.0);
  }
}

const std::vector<double>& PresenceRecursion::real(const std::vector<double>& absent,
                                                   const std::vector<double>& present,
                                                   const std::vector<std::int64_t>& count) {
  std::vector<double>* values = re_.data();
  std::vector<double>* next = &re_.back();
  (*values)[0] = 1.0;
  std::int64_t i = 0;
  for (std::size_t run = 0; run < count.size(); ++run) {
    const double a = absent[run];
    const double b = present[run];
    for (std::int64_t k = 0; k < count[run]; ++k) {
      const std::int64_t lo = windows_.first[at(i)];
      const std::int64_t hi = windows_.last[at(i)];
      const std::int64_t new_lo = windows_.first[at(i + 1)];
      const std::int64_t new_hi = windows_.last[at(i + 1)];
      const double* old = values->data();
      double* out = next->data();
      for (std::int64_t r = new_lo; r <= new_hi; ++r) {
        const double stay = r <= hi ? a * old[r] : 0.0;
        const double come = r - 1 >= lo ? b * old[r - 1] : 0.0;
        out[r] = stay + come;
      }
      std::swap(values, next);
      ++i;
    }
  }
  return *values;
}

void PresenceRecursion::complex_step(std::int64_t i, double absent, double present_re, double present_im) {
  const std::size_t from = final_;
  const std::size_t to = 1 - final_;
  const std::int64_t lo = windows_.first[at(i)];
  const std::int64_t hi = windows_.last[at(i)];
  const std::int64_t new_lo = windows_.first[at(i + 1)];
  const std::int64_t new_hi = windows_.last[at(i + 1)];
  const double* __restrict old_re = re_[from].data();
  const double* __restrict old_im = im_[from].data();
  double* __restrict out_re = re_[to].data();
  double* __restrict out_im = im_[to].data();
  // Both terms inside [max(new_lo, lo + 1), min(new_hi, hi)]; one at either end.
  const std::int64_t inner_lo = std::max(new_lo, lo + 1);
  const std::int64_t inner_hi = std::min(new_hi, hi);
  if (new_lo == lo) {
    out_re[lo] = absent * old_re[lo];
    out_im[lo] = absent * old_im[lo];
  }
  for (std::int64_t r = inner_lo; r <= inner_hi; ++r) {
    const double pr = old_re[r - 1];
    const double pi = old_im[r - 1];
    out_re[r] = absent * old_re[r] + (present_re * pr - present_im * pi);
    out_im[r] = absent * old_im[r] + (present_re * pi + present_im * pr);
  }
  if (new_hi == hi + 1) {
    const double pr = old_re[hi];
    const double pi = old_im[hi];
    out_re[hi + 1] = present_re * pr - present_im * pi;
    out_im[hi + 1] = present_re * pi + present_im * pr;
  }
  final_ = to;
}

void PresenceRecursion::complex(const std::vector<double>& absent, const std::vector<double>& present_re,
                                const std::vector<double>& present_im, const std::vector<std::int64_t>& count) {
  final_ = 0;
  re_[0][0] = 1.0;
  im_[0][0] = 0.0;
  std::int64_t i = 0;
  for (std::size_t run = 0; run < count.size(); ++run) {
    for (std::int64_t k = 0; k < count[run]; ++k) complex_step(i++, absent[run], present_re[run], present_im[run]);
  }
}

}  // namespace richnull::summary
