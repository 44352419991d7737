#pragma once

#include <iosfwd>
#include <vector>

#include "summary/plot_axis.h"
#include "summary/summary_table.h"

namespace richnull::summary {

// The height the forest panel takes for its rows.
double forest_height(std::size_t rows);

// The forest panel, from `top` down: one labelled row per sample and group, sorted by
// size, with the 2.5-97.5 % range of its iterations, their median, the exact expectation
// and the observed richness, which is marked when it falls outside the range. Richness
// runs along the common axis. Every row is one <g class="row">.
void write_forest(std::ostream& out, const std::vector<SummaryLine>& lines, const PlotAxis& richness, double top);

}  // namespace richnull::summary
