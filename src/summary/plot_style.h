#pragma once

#include <string>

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

}  // namespace richnull::summary
