#pragma once

#include "random/seed.h"

namespace richnull::golden {

// The clock reading of the golden run, shared by the program that writes the golden
// results file and by the test that compares the program's run with it.
inline constexpr ClockReading clock{1781568000, 437};
inline constexpr const char* data_file = "golden_data.txt";
inline constexpr const char* results_file = "golden_results.txt";

}  // namespace richnull::golden
