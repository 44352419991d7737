#pragma once

#include <iosfwd>
#include <string>

#include "data/dataset.h"

namespace richnull {

// Reads and checks the data file named filein, writes the species count and the total
// abundance on report, and returns the data set; throws RunError for any problem.
DataSet read_data(const std::string& filein, std::ostream& report);

// The two halves of read_data(), apart so that they also run on text in memory.

// Reads the samples, groups and species sections from text already open.
DataSet parse_data(std::istream& text);

// Writes the species count and the total abundance on report, then checks that the
// sample total matches the species total and that the program can place them all.
void check_data(const DataSet& data, std::ostream& report);

}  // namespace richnull
