#include "summary/plot_axis.h"

#include <cmath>

namespace richnull::summary {

PlotAxis round_axis(double largest) {
  if (!(largest > 0.0)) largest = 1.0;
  const double rough = largest / 8.0;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = 10.0 * power;
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) {
      step = factor * power;
      break;
    }
  }
  if (step < 1.0) step = 1.0;
  return {std::ceil(largest / step) * step, step};
}

std::vector<double> PlotAxis::ticks() const {
  std::vector<double> at;
  const auto count = static_cast<long>(std::llround(end / step));
  for (long i = 0; i <= count; ++i) at.push_back(static_cast<double>(i) * step);
  return at;
}

}  // namespace richnull::summary
