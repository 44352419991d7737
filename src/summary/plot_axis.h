#pragma once

#include <vector>

namespace richnull::summary {

// A linear axis from 0 to a round end, with ticks at round steps (1, 2 or 5 times a power
// of ten, and never below whole numbers: sizes and richness are counts).
struct PlotAxis {
  double end = 1.0;
  double step = 1.0;
  std::vector<double> ticks() const;
};

// The axis for values from 0 to at least largest, with about four to eight steps.
PlotAxis round_axis(double largest);

}  // namespace richnull::summary
