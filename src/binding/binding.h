#pragma once

// The one entry point of the language bindings: a table as a language holds it (its
// non-zero cells), the placements written into the caller's buffer, and the summary, the
// exact expectation and the exact distribution returned as values. Nothing here touches
// the console, the clock or the process: the caller hears of progress, and stops a run,
// through RunControl.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "results/richness_columns.h"
#include "sampling/methods.h"
#include "summary/exact_distribution.h"
#include "summary/expected_richness.h"

namespace richnull::binding {

// A community table by its cells, in any order: cell k puts count[k] individuals of taxon
// taxon[k] in sample sample[k] (indexes from 0). Cells not given hold 0; cells given twice
// add up. Counts are whole numbers from 0 to 2^53, the doubles that hold them exactly.
struct TableCells {
  std::vector<std::string> sample_names;
  std::vector<std::string> taxon_names;
  std::span<const std::int32_t> sample;
  std::span<const std::int32_t> taxon;
  std::span<const double> count;
};

// The group of each sample: an index into names, or -1 for a sample in no group. Empty
// group_of: no groups.
struct SampleGrouping {
  std::vector<std::string> names;
  std::vector<std::int32_t> group_of;
};

// A checked table with its groups, as the samplers take it. Its columns, in the caller's
// order: the samples in table order, then the groups in the order of their names.
// richnull-batch places the same data set for the same table and groups, so a seed gives
// the same richness in every column.
class Community {
 public:
  // Throws std::invalid_argument naming the sample, the taxon and the value of a bad cell,
  // or what else is wrong (a name given twice, an index out of range, a group unknown).
  Community(const TableCells& cells, const SampleGrouping& grouping);

  std::int64_t columns() const { return static_cast<std::int64_t>(columns_.size()); }
  // Name (the column's SAMPLE_i or GROUP_j as richnull-batch numbers them: the samples in
  // table order, the groups in the order of their names), size and label (the caller's
  // name) of each column, in the caller's order.
  const std::vector<RichnessColumn>& column_info() const { return columns_; }
  // The species present in each column of the table itself.
  const std::vector<std::int32_t>& observed() const { return observed_; }
  // The individuals of each taxon, in table order.
  const std::vector<std::int64_t>& abundances() const { return data_.abund; }
  // The data set, samples ordered group by group; caller_column()[c] is the caller's
  // column of the data set's column c.
  const DataSet& data() const { return data_; }
  const std::vector<std::int64_t>& caller_column() const { return caller_column_; }

 private:
  DataSet data_;
  std::vector<RichnessColumn> columns_;
  std::vector<std::int32_t> observed_;
  std::vector<std::int64_t> caller_column_;
};

// How a caller's buffer of rows x columns int32 holds its cells.
enum class BufferOrder { row_major, column_major };

struct RunControl {
  int threads = 1;  // the fast method's; the classic method runs on one
  // Bytes the fast method's working tables may take, as richnull-batch's --memory; 0 for
  // the strategy that the data set's shape chooses, whatever its memory.
  std::int64_t memory_budget = 0;
  // Called on the calling thread as chunks of rows finish (those that finish together
  // once), with the iterations finished; false stops the run within a few chunks. May be
  // empty; what it throws stops the run and comes out of place().
  std::function<bool(std::int64_t done)> keep_going;
};

// The placements of iterations 0 ... iterations - 1 at the seed: buffer holds iterations
// rows of community.columns() richness values. Returns false when keep_going stopped the
// run, with the buffer part filled. Throws RunError for a data set beyond the classic
// method's limits, a thread that cannot be started or a budget too small.
bool place(const Community& community, sampling::Method method, const sampling::Seed& seed, std::int64_t iterations,
           std::int32_t* buffer, BufferOrder order, const RunControl& control);

// A table of numbers by column, each values[k] holding one number per summary line; NaN
// where a value is undefined.
struct NamedColumns {
  std::vector<std::string> names;
  std::vector<std::vector<double>> values;
};

struct SummaryRequest {
  bool exact = true;  // the exact distribution's columns
  int threads = 1;
  summary::ExactProgress progress{};  // hears the exact distribution
};

// richnull-batch's --summary of the placements in buffer (iterations rows; none: the
// exact distribution alone), one line per column in the caller's order, against the
// observed richness: the same columns after "column" and "name", with every digit.
NamedColumns summarize(const Community& community, const std::int32_t* buffer, std::int64_t iterations,
                       BufferOrder order, const SummaryRequest& request);

// The same summary and richnull-batch's --plot of it, an SVG picture with the exact
// band over sizes, from one exact pass.
struct SummaryAndPlot {
  NamedColumns summary;
  std::string svg;
};
SummaryAndPlot summarize_and_plot(const Community& community, const std::int32_t* buffer, std::int64_t iterations,
                                  BufferOrder order, const SummaryRequest& request);

// The exact mean and sd of richness of a random subset of each size. Throws
// std::invalid_argument for a size below 0 or above the individuals.
std::vector<summary::RichnessMoments> expected_richness(const Community& community,
                                                        const std::vector<std::int64_t>& sizes, int threads);

// The exact distribution of richness of a random subset of a size: P(richness = first + r)
// is probabilities[r]; richness values outside hold probability 0 (below about 1e-300).
struct SizeDistribution {
  std::int64_t size = 0;
  std::int64_t first = 0;
  std::vector<double> probabilities;
  double error_bound = 0.0;
};

// One distribution per size, in the order given, with the bound on the relative error of
// its probabilities (0 where they are exact up to rounding), the sizes shared out over
// threads. Throws std::invalid_argument for a size below 0 or above the individuals.
std::vector<SizeDistribution> exact_distribution(const Community& community, const std::vector<std::int64_t>& sizes,
                                                 const summary::ExactProgress& progress, int threads = 1);

}  // namespace richnull::binding
