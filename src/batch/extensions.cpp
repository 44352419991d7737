#include "batch/extension.h"

namespace richnull::batch {

// The list of features; a new one adds its line here.
std::vector<std::unique_ptr<BatchExtension>> makeextensions() { return {}; }

}  // namespace richnull::batch
