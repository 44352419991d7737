#pragma once

#include <streambuf>
#include <string>

#include "tables/community_table.h"

namespace richnull {

// A mothur .shared file: tab-separated, a header "label Group numOtus" and the OTUs, then
// one row per sample: the label of the clustering, the sample's name, the number of OTUs
// and one count per OTU. A file of several labels (clusterings at several distances)
// holds several tables: label picks one, and without it a second label is refused. Throws
// RunError naming the file, line and column of every bad field.
CommunityTable read_mothur_shared(std::streambuf& in, const std::string& source, const std::string& label);

// Whether the first line of a file is that of a mothur .shared file.
bool starts_like_mothur_shared(const std::string& start);

}  // namespace richnull
