/*
 * Draws the forest panel as SVG text. write_forest orders the rows by size, then writes the title,
 * the grid with its tick labels, one group per row, the axis label and the legend, in that order.
 * forest_height derives the panel's height from the same margin and row constants, so a caller can
 * stack the next panel below it. Scale maps richness onto the band between the label margin and
 * the legend margin. Every coordinate passes through at(), and every number through
 * fixed_number().
 */
#include "summary/forest_panel.h"

#include <algorithm>
#include <numeric>
#include <ostream>
#include <string>

#include "summary/plot_style.h"

namespace richnull::summary {

namespace {

// Rows keep one height however many there are, so that 500 read as well as 5: the
// picture grows instead.
constexpr double row_height = 16.0;
constexpr double heading = 56.0;  // the title and the tick labels above the rows
constexpr double footing = 50.0;  // the tick labels and the axis label below
constexpr double left = 150.0;    // room for the labels
constexpr double right = 270.0;   // room for the legend, as in the panel above

// Holds a copy of the axis, so a Scale stays valid after the caller's axis is gone.
class Scale {
 public:
  explicit Scale(const PlotAxis& axis) : axis_(axis) {}
  // 0 maps to the band's left edge and axis_.end to its right edge. With an end of 40, a richness
  // of 20 lands in the middle of the band. Values past the end fall beyond the band.
  double x(double richness) const { return left + richness / axis_.end * (plot_width - left - right); }

 private:
  PlotAxis axis_;
};

// Draws one vertical grid line per tick, from first down to last. It labels each tick both above
// the rows and below them, so a tall panel can be read at either end.
void write_ticks(std::ostream& out, const PlotAxis& richness, const Scale& scale, double first, double last) {
  out << "<g class=\"forest_grid\" stroke=\"#e2e2e2\" stroke-width=\"1\">\n";
  for (const double tick : richness.ticks()) {
    out << "<line x1=\"" << at(scale.x(tick)) << "\" y1=\"" << at(first) << "\" x2=\"" << at(scale.x(tick))
        << "\" y2=\"" << at(last) << "\"/>\n";
  }
  out << "</g>\n<g class=\"forest_ticks\" font-family=\"sans-serif\" font-size=\"12\" fill=\"#000000\" "
         "text-anchor=\"middle\">\n";
  for (const double tick : richness.ticks()) {
    for (const double y : {first - 6.0, last + 16.0}) {
      // Ticks are whole numbers, because round_axis never takes a step below 1, so no decimals are
      // printed.
      out << "<text x=\"" << at(scale.x(tick)) << "\" y=\"" << at(y) << "\">" << fixed_number(tick, 0) << "</text>\n";
    }
  }
  out << "</g>\n";
}

// middle is the row's vertical centre. The <title> gives the row's full numbers as hover text, and
// the observed count appears only when the line has a fit.
void write_row(std::ostream& out, const SummaryLine& line, const Scale& scale, double middle, bool shaded) {
  const char* colour = is_group(line.column.name) ? group_colour : sample_colour;
  out << "<g class=\"row\">\n<title>" << column_title(line.column) << ": size " << line.column.size << ", median "
      << fixed_number(line.stats.median, 1) << ", 95 % of iterations " << fixed_number(line.stats.q025, 1) << " to "
      << fixed_number(line.stats.q975, 1) << ", expected " << fixed_number(line.exact.expected, 2);
  if (line.fit) out << ", observed " << line.fit->observed;
  out << "</title>\n";
  // The grey band fills the row's full height, so shaded and unshaded rows tile the panel without
  // gaps.
  if (shaded) {
    out << "<rect x=\"" << at(left) << "\" y=\"" << at(middle - row_height / 2.0) << "\" width=\""
        << at(plot_width - left - right) << "\" height=\"" << at(row_height) << "\" fill=\"#f4f4f4\"/>\n";
  }
  // The label ends 8 units left of the band, right-aligned. Its baseline sits 4 below the centre
  // so that 11-point text looks centred on the row.
  out << R"(<text class="label" x=")" << at(left - 8.0) << "\" y=\"" << at(middle + 4.0)
      << R"(" font-family="sans-serif" font-size="11" text-anchor="end" fill=")" << colour << "\">"
      << row_label(line.column) << " (" << line.column.size << ")</text>\n"
      << R"(<line class="interval" x1=")" << at(scale.x(line.stats.q025)) << "\" y1=\"" << at(middle) << "\" x2=\""
      << at(scale.x(line.stats.q975)) << "\" y2=\"" << at(middle) << "\" stroke=\"" << colour
      << "\" stroke-width=\"4\" stroke-opacity=\"0.6\"/>\n"
      << R"(<line class="median" x1=")" << at(scale.x(line.stats.median)) << "\" y1=\"" << at(middle - 5.0)
      << "\" x2=\"" << at(scale.x(line.stats.median)) << "\" y2=\"" << at(middle + 5.0) << "\" stroke=\"" << colour
      << "\" stroke-width=\"2\"/>\n";
  // A diamond reaching 4 units each way, filled white so that it stays visible on top of the
  // interval bar.
  const double e = scale.x(line.exact.expected);
  out << R"(<path class="expected" d="M )" << at(e) << ' ' << at(middle - 4.0) << " L " << at(e + 4.0) << ' '
      << at(middle) << " L " << at(e) << ' ' << at(middle + 4.0) << " L " << at(e - 4.0) << ' ' << at(middle)
      << R"( Z" fill="#ffffff" stroke=")" << curve_colour << "\" stroke-width=\"1.2\"/>\n";
  if (line.fit) {
    const auto observed = static_cast<double>(line.fit->observed);
    // Only strictly outside counts: an observed value equal to q025 or q975 is drawn as inside. An
    // outside point gets a larger radius and its own colour.
    const bool outside = observed < line.stats.q025 || observed > line.stats.q975;
    out << "<circle class=\"" << (outside ? "outside" : "inside") << "\" cx=\"" << at(scale.x(observed)) << "\" cy=\""
        << at(middle) << "\" r=\"" << (outside ? "4.5" : "2.5") << "\" fill=\""
        << (outside ? outside_colour : observed_colour) << "\"/>\n";
  }
  out << "</g>\n";
}

// Stacks the legend entries 22 units apart in the right margin, starting level with the first row.
// The two observed entries appear only when some row has a fit.
void write_legend(std::ostream& out, double top, bool with_observed) {
  const double x = plot_width - right + 15.0;
  double y = top + heading + 4.0;
  out << "<g class=\"forest_legend\" font-family=\"sans-serif\" font-size=\"12\" fill=\"#000000\">\n"
      << "<line x1=\"" << at(x) << "\" y1=\"" << at(y) << "\" x2=\"" << at(x + 20.0) << "\" y2=\"" << at(y)
      << "\" stroke=\"" << sample_colour << "\" stroke-width=\"4\" stroke-opacity=\"0.6\"/>\n"
      << "<text x=\"" << at(x + 28.0) << "\" y=\"" << at(y + 4.0) << "\">2.5-97.5 % of iterations</text>\n";
  y += 22.0;
  out << "<line x1=\"" << at(x + 10.0) << "\" y1=\"" << at(y - 5.0) << "\" x2=\"" << at(x + 10.0) << "\" y2=\""
      << at(y + 5.0) << "\" stroke=\"" << sample_colour << "\" stroke-width=\"2\"/>\n"
      << "<text x=\"" << at(x + 28.0) << "\" y=\"" << at(y + 4.0) << "\">median</text>\n";
  y += 22.0;
  out << "<path d=\"M " << at(x + 10.0) << ' ' << at(y - 4.0) << " L " << at(x + 14.0) << ' ' << at(y) << " L "
      << at(x + 10.0) << ' ' << at(y + 4.0) << " L " << at(x + 6.0) << ' ' << at(y) << R"( Z" fill="#ffffff" stroke=")"
      << curve_colour << "\" stroke-width=\"1.2\"/>\n"
      << "<text x=\"" << at(x + 28.0) << "\" y=\"" << at(y + 4.0) << "\">exact expectation</text>\n";
  if (with_observed) {
    y += 22.0;
    out << "<circle cx=\"" << at(x + 10.0) << "\" cy=\"" << at(y) << R"(" r="2.5" fill=")" << observed_colour
        << "\"/>\n<text x=\"" << at(x + 28.0) << "\" y=\"" << at(y + 4.0) << "\">observed</text>\n";
    y += 22.0;
    out << "<circle cx=\"" << at(x + 10.0) << "\" cy=\"" << at(y) << R"(" r="4.5" fill=")" << outside_colour
        << "\"/>\n<text x=\"" << at(x + 28.0) << "\" y=\"" << at(y + 4.0) << "\">observed outside the range</text>\n";
  }
  out << "</g>\n";
}

}  // namespace

// For example, 10 rows take 56 + 10 * 16 + 50 = 266 units.
double forest_height(std::size_t rows) { return heading + static_cast<double>(rows) * row_height + footing; }

void write_forest(std::ostream& out, const std::vector<SummaryLine>& lines, const PlotAxis& richness, double top) {
  // Smallest first; columns of one size keep their order in the file.
  std::vector<std::size_t> order(lines.size());
  // Sorts indices, not the lines, so the caller's vector is left untouched.
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return lines[a].column.size < lines[b].column.size; });

  const Scale scale(richness);
  const double first = top + heading;
  // last is the bottom edge of the final row, where the grid and the lower tick labels attach.
  const double last = first + static_cast<double>(lines.size()) * row_height;
  out << "<g class=\"forest\">\n<text x=\"" << at(left) << "\" y=\"" << at(top + 22.0)
      << R"(" font-family="sans-serif" font-size="16" fill="#000000">)"
      << "Species richness of every sample and group, by size (individuals)</text>\n";
  write_ticks(out, richness, scale, first, last);
  bool with_observed = false;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const SummaryLine& line = lines[order[i]];
    // Accumulates over all rows, so the legend shows the observed entries if even one row has a
    // fit.
    with_observed = with_observed || line.fit.has_value();
    // Row i is centred at first + (i + 0.5) * 16; row 0 at first + 8. Every second row is shaded.
    write_row(out, line, scale, first + (static_cast<double>(i) + 0.5) * row_height, i % 2 == 1);
  }
  // The axis label is centred under the band, 40 below the rows, which clears the lower tick
  // labels at 16.
  out << "<text x=\"" << at((left + plot_width - right) / 2.0) << "\" y=\"" << at(last + 40.0)
      << R"(" font-family="sans-serif" font-size="14" fill="#000000" text-anchor="middle">species richness</text>)"
      << '\n';
  write_legend(out, top, with_observed);
  out << "</g>\n";
}

}  // namespace richnull::summary
