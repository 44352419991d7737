#pragma once

#include <memory>

#include "batch/extension.h"

namespace richnull::batch {

// richnull-batch's summary: --summary FILE writes the table, --plot FILE.svg the picture,
// --observed FILE adds the observed richness to both, and --reuse summarises an existing
// results file instead of making placements.
std::unique_ptr<BatchExtension> makesummaryextension();

}  // namespace richnull::batch
