#pragma once

#include <string>

namespace richnull::summary {

// A real number with exactly `decimals` digits after the point, whatever the locale:
// "12.250000". NaN, where a value is undefined, is written "NA" as R and spreadsheets
// read it; a value that rounds to zero never shows a minus sign.
std::string fixed_number(double value, int decimals = 6);

}  // namespace richnull::summary
