#pragma once

#include <iosfwd>

#include "dialogue/dataset.h"

namespace richnull {

// The two halves of readdata() (dialogue/reader.h), apart so that the fuzz target can
// run them on bytes in memory. Both throw DataStop for any problem.

// Reads the samples, groups and species sections from text already open.
DataSet parsedata(std::istream& text);

// Writes the species count and the total abundance on report, then checks that the
// sample total matches the species total and that the program can place them all.
void checkdata(const DataSet& data, std::ostream& report);

}  // namespace richnull
