#pragma once

#include <string>
#include <vector>

#include "tables/community_table.h"
#include "tables/input_file.h"

namespace richnull {

// A BIOM table: the observations (OTUs, taxa) are the species, the samples the samples.
struct BiomTable {
  CommunityTable table;
  // The values of the sample metadata column asked for, one per sample in table order;
  // empty when none was asked for.
  std::vector<std::string> sample_values;
};

// Reads a BIOM file, told by its first bytes: BIOM 2.1 (HDF5: the ids of the observations
// and the samples, the matrix compressed by sample or by observation) or BIOM 1.0 (JSON,
// sparse or dense). Counts stored as floating point must be whole numbers. metadata_column
// names the sample metadata column to return (empty: none). Throws RunError naming the
// file and what is wrong: a table of another shape, a count that is no whole number (with
// its sample and observation), a metadata column that does not exist (with those that do).
BiomTable read_biom(InputFile& file, const std::string& metadata_column);

// The same from the bytes of a BIOM file in memory, as a QIIME 2 artifact holds one;
// source names it in messages.
BiomTable read_biom_bytes(const std::string& bytes, const std::string& source, const std::string& metadata_column);

}  // namespace richnull
