#include "batch/extension.h"
#include "batch/summary/summaryextension.h"

namespace richnull::batch {

// The list of features; a new one adds its line here.
std::vector<std::unique_ptr<BatchExtension>> makeextensions() {
  std::vector<std::unique_ptr<BatchExtension>> extensions;
  extensions.push_back(makesummaryextension());
  return extensions;
}

}  // namespace richnull::batch
