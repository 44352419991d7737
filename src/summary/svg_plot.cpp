/*
 * Draws the SVG plot of richness against subset size. The size panel has a grid and axes, the
 * exact quantile band, the exact expectation curve, one range-and-median mark per column with its
 * observation, and a legend; the forest panel follows below. write_plot scans the lines for the
 * size range and the richest value, builds a Frame mapping both to pixels, then writes the parts
 * in order, so each later part lies over the earlier ones.
 */
#include "summary/svg_plot.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "summary/fixed_number.h"
#include "summary/forest_panel.h"
#include "summary/plot_axis.h"
#include "summary/plot_style.h"

namespace richnull::summary {

namespace {

constexpr double width = plot_width;
constexpr double height = 600.0;  // of the size panel; the forest panel follows below
constexpr double left = 80.0;     // room for the richness ticks and label
constexpr double right = 270.0;   // room for the legend
constexpr double top = 50.0;
constexpr double bottom = 70.0;  // room for the size ticks and label
// Steps along the size axis, so the curve has at most 401 vertices; repeated integer sizes are
// dropped.
constexpr int curve_points = 400;

// Maps sizes and richness to pixel coordinates of the size panel; the plot area is the panel less
// its margins.
class Frame {
 public:
  Frame(const SizeAxis& x, PlotAxis y) : x_(x), y_(y) {}
  // The size axis supplies the fraction along itself, linear or logarithmic, which is scaled onto
  // the width between the left and right margins.
  double px(double size) const { return left + x_.fraction(size) * (width - left - right); }
  // SVG y grows downwards, so richness 0 sits at 530 and y_.end at 50; half of y_.end lands at 530
  // - 0.5 × 480 = 290.
  double py(double richness) const { return height - bottom - richness / y_.end * (height - top - bottom); }
  const SizeAxis& x() const { return x_; }
  const PlotAxis& y() const { return y_; }

 private:
  SizeAxis x_;
  PlotAxis y_;
};

void write_axes(std::ostream& out, const Frame& frame) {
  // x0 and x1 are the pixel ends of the size axis; y0 is the baseline and y1 the top of the
  // richness axis.
  const double x0 = frame.px(frame.x().start());
  const double x1 = frame.px(frame.x().end());
  const double y0 = frame.py(0.0);
  const double y1 = frame.py(frame.y().end);
  // The grid is written first so that the axes and everything else draw over it.
  out << "<g class=\"grid\" stroke=\"#e2e2e2\" stroke-width=\"1\">\n";
  for (const double tick : frame.x().ticks()) {
    out << "<line x1=\"" << at(frame.px(tick)) << "\" y1=\"" << at(y0) << "\" x2=\"" << at(frame.px(tick)) << "\" y2=\""
        << at(y1) << "\"/>\n";
  }
  for (const double tick : frame.y().ticks()) {
    out << "<line x1=\"" << at(x0) << "\" y1=\"" << at(frame.py(tick)) << "\" x2=\"" << at(x1) << "\" y2=\""
        << at(frame.py(tick)) << "\"/>\n";
  }
  out << "</g>\n";
  out << "<g class=\"axes\" stroke=\"#000000\" stroke-width=\"1\" fill=\"none\">\n"
      << "<line x1=\"" << at(x0) << "\" y1=\"" << at(y0) << "\" x2=\"" << at(x1) << "\" y2=\"" << at(y0) << "\"/>\n"
      << "<line x1=\"" << at(x0) << "\" y1=\"" << at(y0) << "\" x2=\"" << at(x0) << "\" y2=\"" << at(y1) << "\"/>\n";
  // Tick marks reach 5 pixels outside the plot area, below the size axis and left of the richness
  // axis.
  for (const double tick : frame.x().ticks()) {
    out << "<line x1=\"" << at(frame.px(tick)) << "\" y1=\"" << at(y0) << "\" x2=\"" << at(frame.px(tick)) << "\" y2=\""
        << at(y0 + 5.0) << "\"/>\n";
  }
  for (const double tick : frame.y().ticks()) {
    out << "<line x1=\"" << at(x0 - 5.0) << "\" y1=\"" << at(frame.py(tick)) << "\" x2=\"" << at(x0) << "\" y2=\""
        << at(frame.py(tick)) << "\"/>\n";
  }
  out << "</g>\n<g class=\"ticklabels\" font-family=\"sans-serif\" font-size=\"12\" fill=\"#000000\">\n";
  // Labels are offset from their ticks: 20 pixels below for size, and 9 pixels left and 4 down for
  // richness so the text centres on its tick.
  for (const double tick : frame.x().ticks()) {
    out << "<text x=\"" << at(frame.px(tick)) << "\" y=\"" << at(y0 + 20.0) << R"(" text-anchor="middle">)"
        << fixed_number(tick, 0) << "</text>\n";
  }
  for (const double tick : frame.y().ticks()) {
    out << "<text x=\"" << at(x0 - 9.0) << "\" y=\"" << at(frame.py(tick) + 4.0) << R"(" text-anchor="end">)"
        << fixed_number(tick, 0) << "</text>\n";
  }
  // The richness label is turned -90 degrees about its own anchor point, 22 pixels from the left
  // edge.
  out << "</g>\n<g class=\"axislabels\" font-family=\"sans-serif\" font-size=\"14\" fill=\"#000000\">\n"
      << "<text x=\"" << at((x0 + x1) / 2.0) << "\" y=\"" << at(height - 22.0)
      << R"(" text-anchor="middle">individuals in the sample or group)"
      << (frame.x().logarithmic ? " (logarithmic scale)" : "") << "</text>\n"
      << "<text x=\"" << at(22.0) << "\" y=\"" << at((y0 + y1) / 2.0)
      << R"(" text-anchor="middle" transform="rotate(-90 )" << at(22.0) << ' ' << at((y0 + y1) / 2.0)
      << ")\">species richness</text>\n</g>\n";
}

// The expectation at sizes spread evenly along the axis: linearly from 0, or by equal
// ratios from a logarithmic axis's start.
void write_curve(std::ostream& out, const Frame& frame, const ExpectedRichness& exact, std::int64_t largest) {
  out << R"(<polyline class="expected" fill="none" stroke=")" << curve_colour
      << R"(" stroke-width="1.5" stroke-dasharray="6 3" points=")";
  // Sizes run from the axis start to largest. On a logarithmic axis they go by equal ratios, start
  // × ratio^(i / 400); otherwise they are largest × i / 400.
  const double start = frame.x().start();
  const double ratio = frame.x().logarithmic ? static_cast<double>(largest) / start : 1.0;
  std::int64_t previous = -1;
  for (int i = 0; i <= curve_points; ++i) {
    // The cap keeps the rounded size from passing largest.
    const std::int64_t size =
        frame.x().logarithmic
            ? std::min(largest,
                       static_cast<std::int64_t>(std::llround(start * std::pow(ratio, i / double{curve_points}))))
            : largest * i / curve_points;
    // Integer sizes repeat when a step is below one individual; e.g. largest 100 gives size 0 for
    // i = 0 to 3. Each size is drawn once.
    if (size == previous) continue;
    previous = size;
    out << (i > 0 ? " " : "") << at(frame.px(static_cast<double>(size))) << ',' << at(frame.py(exact.expected(size)));
  }
  out << "\"/>\n";
}

// The exact 2.5-97.5 % band: out along the lower quantiles, back along the upper.
void write_band(std::ostream& out, const Frame& frame, const std::vector<CurvePoint>& curve, std::int64_t largest) {
  // Only points inside the drawn size range are kept; with fewer than two there is no area to
  // fill.
  std::vector<const CurvePoint*> shown;
  for (const CurvePoint& point : curve) {
    if (point.size <= largest && static_cast<double>(point.size) >= frame.x().start()) shown.push_back(&point);
  }
  if (shown.size() < 2) return;
  out << R"(<polygon class="exact-band" fill=")" << curve_colour << R"(" fill-opacity="0.15" stroke="none" points=")";
  // The outline runs out along the lower quantiles in the curve's order, then back along the upper
  // ones in reverse, closing the polygon.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    out << (i > 0 ? " " : "") << at(frame.px(static_cast<double>(shown[i]->size))) << ','
        << at(frame.py(static_cast<double>(shown[i]->q025)));
  }
  for (std::size_t i = shown.size(); i-- > 0;) {
    out << ' ' << at(frame.px(static_cast<double>(shown[i]->size))) << ','
        << at(frame.py(static_cast<double>(shown[i]->q975)));
  }
  out << "\"/>\n";
}

void write_column(std::ostream& out, const Frame& frame, const SummaryLine& line) {
  // Groups and samples differ only in colour; the title element carries the column's numbers as
  // hover text.
  const char* colour = is_group(line.column.name) ? group_colour : sample_colour;
  const double x = frame.px(static_cast<double>(line.column.size));
  out << "<g class=\"column\">\n<title>" << column_title(line.column) << ": size " << line.column.size << ", median "
      << fixed_number(line.stats.median, 1) << ", 95 % of iterations " << fixed_number(line.stats.q025, 1) << " to "
      << fixed_number(line.stats.q975, 1) << ", expected " << fixed_number(line.exact.expected, 2);
  if (line.fit) out << ", observed " << line.fit->observed;
  // A vertical bar at the column's size spans the iterations' 2.5 to 97.5 % range, and a 10-pixel
  // horizontal stroke marks the median.
  out << "</title>\n"
      << R"(<line class="range" x1=")" << at(x) << "\" y1=\"" << at(frame.py(line.stats.q025)) << "\" x2=\"" << at(x)
      << "\" y2=\"" << at(frame.py(line.stats.q975)) << "\" stroke=\"" << colour
      << "\" stroke-width=\"3\" stroke-opacity=\"0.6\"/>\n"
      << R"(<line class="median" x1=")" << at(x - 5.0) << "\" y1=\"" << at(frame.py(line.stats.median)) << "\" x2=\""
      << at(x + 5.0) << "\" y2=\"" << at(frame.py(line.stats.median)) << "\" stroke=\"" << colour
      << "\" stroke-width=\"2\"/>\n";
  if (line.fit) {
    // The observation is a dot with a white rim so that it stays visible over the bar.
    out << R"(<circle class="observed" cx=")" << at(x) << "\" cy=\"" << at(frame.py(line.fit->observed))
        << R"(" r="3.5" fill=")" << observed_colour << "\" stroke=\"#ffffff\" stroke-width=\"0.8\"/>\n";
  }
  out << "</g>\n";
}

void write_legend(std::ostream& out, bool with_observed, bool with_band) {
  // The legend sits 15 pixels into the right margin, with one entry every 30 pixels down.
  const double x = width - right + 15.0;
  double y = top + 10.0;
  out << "<g class=\"legend\" font-family=\"sans-serif\" font-size=\"12\" fill=\"#000000\">\n";
  // Draws a small copy of a column's bar and median stroke with its label, then moves y down to
  // the next entry.
  const auto bar = [&](const char* colour, const char* label) {
    out << "<line x1=\"" << at(x + 10.0) << "\" y1=\"" << at(y - 9.0) << "\" x2=\"" << at(x + 10.0) << "\" y2=\""
        << at(y + 9.0) << "\" stroke=\"" << colour << "\" stroke-width=\"3\" stroke-opacity=\"0.6\"/>\n"
        << "<line x1=\"" << at(x + 5.0) << "\" y1=\"" << at(y) << "\" x2=\"" << at(x + 15.0) << "\" y2=\"" << at(y)
        << "\" stroke=\"" << colour << "\" stroke-width=\"2\"/>\n"
        << "<text x=\"" << at(x + 28.0) << "\" y=\"" << at(y + 4.0) << "\">" << label << "</text>\n";
    y += 30.0;
  };
  bar(sample_colour, "sample: 2.5-97.5 % and median");
  bar(group_colour, "group: 2.5-97.5 % and median");
  out << "<line x1=\"" << at(x) << "\" y1=\"" << at(y) << "\" x2=\"" << at(x + 20.0) << "\" y2=\"" << at(y)
      << "\" stroke=\"" << curve_colour << "\" stroke-width=\"1.5\" stroke-dasharray=\"6 3\"/>\n"
      << "<text x=\"" << at(x + 28.0) << "\" y=\"" << at(y + 4.0) << "\">exact expectation</text>\n";
  y += 30.0;
  // The band and observed entries appear only when the plot can draw them.
  if (with_band) {
    out << "<rect x=\"" << at(x) << "\" y=\"" << at(y - 7.0) << R"(" width="20" height="14" fill=")" << curve_colour
        << R"(" fill-opacity="0.15"/>)"
        << "\n<text x=\"" << at(x + 28.0) << "\" y=\"" << at(y + 4.0) << "\">exact 2.5-97.5 %</text>\n";
    y += 30.0;
  }
  if (with_observed) {
    out << "<circle cx=\"" << at(x + 10.0) << "\" cy=\"" << at(y) << R"(" r="3.5" fill=")" << observed_colour
        << "\"/>\n<text x=\"" << at(x + 28.0) << "\" y=\"" << at(y + 4.0) << "\">observed</text>\n";
  }
  out << "</g>\n";
}

}  // namespace

void write_plot(std::ostream& out, const std::vector<SummaryLine>& lines, const ExpectedRichness& exact,
                const std::vector<CurvePoint>& curve) {
  std::int64_t largest = 0;
  // smallest starts from a real size, not 0, so the minimum is taken over the columns' sizes; with
  // no lines, both smallest and largest stay 0.
  std::int64_t smallest = lines.empty() ? 0 : lines.front().column.size;
  // richest grows to cover the expectation at 0 and at the largest size, every q975 and every
  // observation, so every mark and the curve fit under the top of the richness axis.
  double richest = exact.expected(0);
  std::uint64_t iterations = 0;
  bool with_observed = false;
  for (const SummaryLine& line : lines) {
    largest = std::max(largest, line.column.size);
    smallest = std::min(smallest, line.column.size);
    richest = std::max(richest, line.stats.q975);
    if (line.fit) {
      richest = std::max(richest, static_cast<double>(line.fit->observed));
      with_observed = true;
    }
    // The title reports the iteration count of the last line.
    iterations = line.stats.rows;
  }
  richest = std::max(richest, exact.expected(largest));
  const Frame frame(size_axis(static_cast<double>(smallest), static_cast<double>(largest)), round_axis(richest));
  // The forest panel for all lines adds its height below the 600-pixel size panel.
  const double whole = height + forest_height(lines.size());

  // The title follows the first line: it names iterations when that line has Monte Carlo results
  // or there are no lines, and the exact distribution otherwise.
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << R"(<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width=")" << width << "\" height=\"" << whole
      << "\" viewBox=\"0 0 " << width << ' ' << whole << "\">\n"
      << R"(<rect x="0" y="0" width=")" << width << "\" height=\"" << whole << "\" fill=\"#ffffff\"/>\n"
      << "<text x=\"" << at(left) << "\" y=\"" << at(top - 20.0)
      << R"(" font-family="sans-serif" font-size="16" fill="#000000">)"
      << (lines.empty() || lines.front().monte_carlo
              ? "Species richness of random placements (" + std::to_string(iterations) + " iterations) against size"
              : std::string("Exact null distribution of species richness against size"))
      << "</text>\n";
  write_axes(out, frame);
  write_band(out, frame, curve, largest);
  write_curve(out, frame, exact, largest);
  out << "<g class=\"columns\">\n";
  for (const SummaryLine& line : lines) write_column(out, frame, line);
  out << "</g>\n";
  // The band's legend entry depends only on whether curve has any points.
  write_legend(out, with_observed, !curve.empty());
  // The forest panel gets the same richness axis and starts where the 600-pixel size panel ends.
  write_forest(out, lines, frame.y(), height);
  out << "</svg>\n";
}

}  // namespace richnull::summary
