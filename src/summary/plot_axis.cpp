/*
 * Builds plot axes for richness and sizes. round_axis picks a round linear end and step, and
 * size_axis switches to powers of ten when the sizes span more than a decade. Positions and ticks
 * are derived from these fields.
 */
#include "summary/plot_axis.h"

#include <cmath>

namespace richnull::summary {

PlotAxis round_axis(double largest) {
  // Zero, negative or NaN values fall back to an axis ending at 1.
  if (!(largest > 0.0)) largest = 1.0;
  const double rough = largest / 8.0;
  // For example, largest = 37 gives rough = 4.625 and power 1, so the step is 5 and the end is 40.
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = 10.0 * power;
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) {
      step = factor * power;
      break;
    }
  }
  // Counts need no fractional ticks. For example, largest = 3 would give a step of 0.5, which is
  // raised to 1, and the end is 3.
  if (step < 1.0) step = 1.0;
  return {std::ceil(largest / step) * step, step};
}

std::vector<double> PlotAxis::ticks() const {
  std::vector<double> at;
  // Rounding keeps a quotient such as 7.9999999 from dropping the last tick.
  const auto count = static_cast<long>(std::llround(end / step));
  for (long i = 0; i <= count; ++i) at.push_back(static_cast<double>(i) * step);
  return at;
}

SizeAxis size_axis(double smallest, double largest) {
  SizeAxis axis;
  axis.linear = round_axis(largest);
  // NaN, sizes below 1, or a span of one decade or less keep the linear axis.
  if (!(smallest >= 1.0) || !(largest > 10.0 * smallest)) return axis;
  axis.logarithmic = true;
  axis.low = std::pow(10.0, std::floor(std::log10(smallest)));
  axis.high = std::pow(10.0, std::ceil(std::log10(largest)));
  return axis;
}

double SizeAxis::fraction(double size) const {
  if (!logarithmic) return size / linear.end;
  if (size <= low) return 0.0;
  return (std::log10(size) - std::log10(low)) / (std::log10(high) - std::log10(low));
}

std::vector<double> SizeAxis::ticks() const {
  if (!logarithmic) return linear.ticks();
  // For example, low 1000 and high 1000000 span 3 decades: ticks at 1000, 2000, 5000, and so on up
  // to 1000000.
  const auto decades = static_cast<int>(std::lround(std::log10(high / low)));
  std::vector<double> at;
  for (int d = 0; d <= decades; ++d) {
    const double power = low * std::pow(10.0, d);
    at.push_back(power);
    if (decades <= 3 && d < decades) {
      at.push_back(2.0 * power);
      at.push_back(5.0 * power);
    }
  }
  return at;
}

}  // namespace richnull::summary
