#pragma once

#include <string>

#include "tables/biom_table.h"

namespace richnull {

// A QIIME 2 artifact (.qza), read where it is: a zip archive holding UUID/metadata.yaml,
// which tells its type, and UUID/data/. Only a FeatureTable[Frequency], a table of
// counts kept as UUID/data/feature-table.biom, is read; any other type is refused,
// naming it. metadata_column as for read_biom(). Throws RunError naming the file.
BiomTable read_qiime_artifact(const std::string& path, const std::string& metadata_column);

}  // namespace richnull
