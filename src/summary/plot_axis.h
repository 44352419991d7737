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

// The axis of sizes: linear from 0 while the sizes span a decade at most; logarithmic
// between the powers of ten around them when they span more, so that 200 samples of a
// few thousand individuals beside groups of hundreds of thousands spread over the axis
// instead of crowding its left end.
struct SizeAxis {
  bool logarithmic = false;
  PlotAxis linear;
  double low = 1.0;  // the logarithmic axis's ends, powers of ten
  double high = 10.0;

  double start() const { return logarithmic ? low : 0.0; }
  double end() const { return logarithmic ? high : linear.end; }
  // Where a size sits, from 0 at the start to 1 at the end; sizes below a logarithmic
  // axis's start sit at its start.
  double fraction(double size) const;
  // Every power of ten on a logarithmic axis, with 2 and 5 times each when it spans
  // three decades or fewer.
  std::vector<double> ticks() const;
};

// The size axis for columns from smallest to largest individuals.
SizeAxis size_axis(double smallest, double largest);

}  // namespace richnull::summary
