#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "data/dataset.h"

namespace richnull::testing {

// Mean and variance of a column of richness counts.
struct Moments {
  double mean = 0;
  double variance = 0;
};

// Exact moments of every column (samples, then groups) of a placement that fills each
// sample with a uniformly random subset of the individuals: a species of abundance a is
// missing from a subset of n of N individuals with probability C(N - a, n) / C(N, n),
// and two species are both missing with that probability for a + b.
inline std::vector<Moments> exactmoments(const DataSet& data) {
  const long double total = static_cast<long double>(data.totind);
  auto missing = [&](std::int64_t n, std::int64_t a) {
    long double q = 1;
    for (std::int64_t i = 0; i < a; ++i) {
      const long double left = total - static_cast<long double>(n + i);
      if (left <= 0) return 0.0L;
      q *= left / (total - static_cast<long double>(i));
    }
    return q;
  };
  auto moments = [&](std::int64_t n) {
    long double mean = 0, variance = 0;
    for (std::size_t s = 0; s < data.abund.size(); ++s) {
      const long double qs = missing(n, data.abund[s]);
      mean += 1 - qs;
      variance += qs * (1 - qs);
      for (std::size_t t = s + 1; t < data.abund.size(); ++t) {
        const long double qt = missing(n, data.abund[t]);
        variance += 2 * (missing(n, data.abund[s] + data.abund[t]) - qs * qt);
      }
    }
    return Moments{static_cast<double>(mean), static_cast<double>(variance)};
  };
  std::vector<Moments> columns;
  for (const std::int64_t size : data.tmpfill) columns.push_back(moments(size));
  std::size_t site = 0;
  for (const std::int32_t groupsize : data.sitegroup) {
    std::int64_t n = 0;
    for (std::int32_t k = 0; k < groupsize; ++k) n += data.tmpfill[site++];
    columns.push_back(moments(n));
  }
  return columns;
}

// Sums over the observed values of one column, for its mean, variance and the spread
// of the sample variance.
struct ColumnSums {
  std::vector<double> values;

  double mean() const {
    double s = 0;
    for (const double v : values) s += v;
    return s / static_cast<double>(values.size());
  }
  double centralmoment(int power) const {
    const double m = mean();
    double s = 0;
    for (const double v : values) s += std::pow(v - m, power);
    return s / static_cast<double>(values.size());
  }
};

// The upper quantile of the chi-square distribution with df degrees of freedom at the
// normal quantile z, by the Wilson–Hilferty cube-root approximation.
inline double chisquarequantile(double df, double z) {
  const double c = 2.0 / (9.0 * df);
  return df * std::pow(1.0 - c + z * std::sqrt(c), 3);
}

// Chi-square statistic and degrees of freedom of a test that the counts in two tables
// come from one distribution; neighbouring values are pooled until both tables expect
// at least five in every cell.
struct ChiSquare {
  double statistic = 0;
  int df = 0;
};

inline ChiSquare homogeneity(const std::map<std::int64_t, double>& x, const std::map<std::int64_t, double>& y) {
  std::map<std::int64_t, std::pair<double, double>> cells;
  double nx = 0, ny = 0;
  for (const auto& [v, c] : x) cells[v].first += c, nx += c;
  for (const auto& [v, c] : y) cells[v].second += c, ny += c;
  const double n = nx + ny;
  std::vector<std::pair<double, double>> pooled;
  std::pair<double, double> open{0, 0};
  auto enough = [&](const std::pair<double, double>& cell) {
    const double share = (cell.first + cell.second) / n;
    return share * nx >= 5 && share * ny >= 5;
  };
  for (const auto& [v, cell] : cells) {
    open.first += cell.first;
    open.second += cell.second;
    if (enough(open)) pooled.push_back(open), open = {0, 0};
  }
  if (open.first + open.second > 0) {
    if (pooled.empty()) {
      pooled.push_back(open);
    } else {
      pooled.back().first += open.first;
      pooled.back().second += open.second;
    }
  }
  ChiSquare result;
  for (const auto& cell : pooled) {
    const double share = (cell.first + cell.second) / n;
    const double ex = share * nx, ey = share * ny;
    result.statistic += (cell.first - ex) * (cell.first - ex) / ex + (cell.second - ey) * (cell.second - ey) / ey;
  }
  result.df = static_cast<int>(pooled.size()) - 1;
  return result;
}

}  // namespace richnull::testing
