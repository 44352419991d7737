#pragma once

#include <iosfwd>
#include <memory>
#include <vector>

#include "batch/options.h"
#include "dialogue/dataset.h"

namespace CLI {
class App;
}

namespace richnull::batch {

// What a run leaves for the steps that come after it.
struct BatchContext {
  const BatchOptions& options;
  const DataSet& data;
  std::ostream& out;
  std::ostream& err;
};

// A feature added to richnull-batch: its own options, and a step after the run.
class BatchExtension {
 public:
  BatchExtension() = default;
  virtual ~BatchExtension() = default;
  // Held through unique_ptr as the base class: copying or moving one would slice it.
  BatchExtension(const BatchExtension&) = delete;
  BatchExtension& operator=(const BatchExtension&) = delete;
  BatchExtension(BatchExtension&&) = delete;
  BatchExtension& operator=(BatchExtension&&) = delete;
  // Declares the feature's options on the command line.
  virtual void addoptions(CLI::App& app) = 0;
  // Asked once the data file has been read: true when the results file is to be left as
  // it is and no placements are to be made (the results are at hand already).
  virtual bool skipsplacements(const BatchOptions& /*options*/) { return false; }
  // After the results file is complete; returns the exit status, 0 to go on.
  virtual int afterrun(const BatchContext& context) = 0;
};

// The features built into this program, in the order their steps run.
std::vector<std::unique_ptr<BatchExtension>> makeextensions();

}  // namespace richnull::batch
