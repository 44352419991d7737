#pragma once

#include <iosfwd>
#include <string>

#include "data/dataset.h"

namespace richnull {

// Writes the data set as richnull's plain data file: the samples section, the groups
// section when there are groups, and the species section with one name and abundance
// per line. A species name is one word there: each white-space character of a name is
// written as '_' (the names take no part in a run).
void write_plain_data(std::ostream& out, const DataSet& data);

// The name as one word of a plain data file.
std::string plain_word(const std::string& name);

}  // namespace richnull
