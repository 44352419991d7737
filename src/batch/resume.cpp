#include "batch/resume.h"

#include <algorithm>
#include <fstream>

#include "data/run_error.h"
#include "results/written_rows.h"
#include "sampling/chunk_runner.h"

namespace richnull::batch {

Continuation fresh_start(sampling::IterationRange range, std::string_view header) {
  Continuation start;
  start.run = range;
  start.write_header = !header.empty();
  return start;
}

Continuation continue_file(const std::string& filename, std::string_view header, sampling::IterationRange range) {
  using Problem = RunError::Problem;
  const std::string source = "results file \"" + filename + "\"";
  std::ifstream in(filename, std::ios::binary);
  if (!in.is_open()) throw RunError(Problem::input_file, "cannot open " + source);
  const WrittenRows found = read_written_rows(in, source, header, sampling::chunk_iterations);
  if (!found.header_complete) return fresh_start(range, header);
  if (found.rows > range.size()) {
    throw RunError(Problem::input_file, source + " holds " + std::to_string(found.rows) + " rows, more than the " +
                                            std::to_string(range.size()) + " of this run");
  }
  Continuation next;
  if (found.rows == 0) {
    // A header of this run shows that the bytes after it are its row cut short; without
    // one, bytes that hold no row could be anyone's.
    if (header.empty() && found.file_bytes > 0) {
      throw RunError(Problem::input_file, source + " is not continued: it holds no complete row to check against " +
                                              "this run (is it a results file of this run?)");
    }
    return fresh_start(range, header);
  }
  if (found.rows == range.size()) {
    // Complete: only its last chunk, short or whole, is made again, for the check.
    next.check = found.rows_after_blocks.empty() ? found.last_whole_block : found.rows_after_blocks;
    next.kept_rows = found.rows;
    next.kept_bytes = found.bytes;
  } else if (found.rows < sampling::chunk_iterations) {
    // Fewer rows than a chunk: they must be the beginning of the run's first chunk.
    next.check = found.rows_after_blocks;
    next.check_is_beginning = true;
    next.kept_bytes = static_cast<std::int64_t>(header.size());
    next.run = range;
    return next;
  } else {
    next.check = found.last_whole_block;
    next.kept_rows = found.rows - found.rows % sampling::chunk_iterations;
    next.kept_bytes = found.whole_bytes;
  }
  const auto check_rows = static_cast<std::int64_t>(std::count(next.check.begin(), next.check.end(), '\n'));
  next.run = {range.first + next.kept_rows - check_rows, range.end};
  return next;
}

}  // namespace richnull::batch
