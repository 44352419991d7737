#pragma once

#include <string>
#include <vector>

#include "tables/biom_table.h"

namespace richnull {

// The two encodings of BIOM, behind read_biom().

// BIOM 2.1: an HDF5 file, named by path, or in memory (image, with path empty).
BiomTable read_biom_hdf5(const std::string& path, const std::string& image, const std::string& source,
                         const std::string& metadata_column);

// BIOM 1.0: a JSON document.
BiomTable read_biom_json(const std::string& text, const std::string& source, const std::string& metadata_column);

// Adds a count stored as a floating-point number: fails unless it is a whole number of 0
// or more, naming the sample and the observation.
void add_biom_count(TableBuilder& builder, const std::string& source, std::int32_t sample, std::int32_t observation,
                    double value);

}  // namespace richnull
