#pragma once

#include <iosfwd>
#include <vector>

#include "summary/exact_tables.h"
#include "summary/expected_richness.h"
#include "summary/summary_table.h"

namespace richnull::summary {

// Draws the summary as a plain SVG 1.1 picture: richness against size, for every column
// the 2.5-97.5 % range of its iterations as a bar with its median as a tick (samples and
// groups in two colours), the exact expectation as a curve over sizes 0 to the largest
// column, and the observed richness as points when the lines carry it. Every column is
// one <g class="column"> whose <title> gives its numbers when the pointer rests on it.
// Below it, the forest panel: one labelled row per column, sorted by size. With a null
// curve, its exact 2.5-97.5 % band lies behind the columns, up to the largest of them.
void write_plot(std::ostream& out, const std::vector<SummaryLine>& lines, const ExpectedRichness& exact,
                const std::vector<CurvePoint>& curve = {});

}  // namespace richnull::summary
