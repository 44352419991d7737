#pragma once

#include <string>

#include "results/richness_columns.h"
#include "summary/fixed_number.h"

namespace richnull::summary {

// What the plot's panels share: the picture's width, the colours and the coordinates'
// format.
inline constexpr double plot_width = 980.0;

inline constexpr const char* sample_colour = "#1f5fa8";
inline constexpr const char* group_colour = "#c2561a";
inline constexpr const char* curve_colour = "#444444";
inline constexpr const char* observed_colour = "#111111";
inline constexpr const char* outside_colour = "#d01c1c";

// A coordinate, to a tenth of a pixel.
inline std::string at(double value) { return fixed_number(value, 1); }

inline bool is_group(const std::string& column) { return column.rfind("GROUP_", 0) == 0; }

// Text as the content of an SVG element: the characters that markup takes escaped, and
// control characters and bytes that are not UTF-8 shown as U+FFFD, so that any name
// leaves the picture well-formed.
std::string svg_text(const std::string& text);

// A column as the plot labels it: its name in the user's files, where it has one, else
// SAMPLE_i or GROUP_j; as SVG text.
std::string column_label(const RichnessColumn& column);
// A column as its title (the text shown when the pointer rests on it) names it: the
// label, with SAMPLE_i or GROUP_j after a name, and a sample's group.
std::string column_title(const RichnessColumn& column);
// A forest row's label: the column's label, a sample's group after it; as SVG text.
std::string row_label(const RichnessColumn& column);

}  // namespace richnull::summary
