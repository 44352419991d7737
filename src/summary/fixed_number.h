#pragma once

#include <string>

namespace richnull::summary {

// A real number with exactly `decimals` digits after the point, whatever the locale:
// "12.250000". NaN, where a value is undefined, is written "NA" as R and spreadsheets
// read it; a value that rounds to zero never shows a minus sign.
std::string fixed_number(double value, int decimals = 6);

// A real number with six significant digits, as printf's %.6g writes it but whatever the
// locale: "0.0123457", "1.1e-12"; NaN and the infinities as fixed_number() writes them.
// For chances, whose small values are the point.
std::string significant_number(double value);

}  // namespace richnull::summary
