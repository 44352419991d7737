#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace richnull {

// The most individuals one cell, and the whole table, may hold: what a signed 64-bit
// count takes.
inline constexpr std::int64_t max_table_count = std::numeric_limits<std::int64_t>::max();

// What a cell of a table says: a count of individuals, or why it is none.
struct CellCount {
  enum class Problem {
    none,
    empty,       // nothing, or only blanks
    missing,     // NA, NaN, N/A and the like
    negative,    // a number below 0
    not_whole,   // a decimal fraction, a cover class (+, r) or a percentage
    not_number,  // any other text
    too_large,   // more than max_table_count
  };
  Problem problem = Problem::none;
  std::int64_t count = 0;
};

// Reads a cell: a whole number of 0 or more, in decimal digits, also as R writes some
// (2.0, 1e+05), with blanks around it allowed.
CellCount read_count_cell(std::string_view text);

// The part of a message after the cell's position and names, e.g.
//   "2.5" is not a whole number of individuals: richness nulls need counts ...
std::string cell_problem(CellCount::Problem problem, std::string_view text);

}  // namespace richnull
