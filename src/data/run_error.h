#pragma once

#include <stdexcept>
#include <string>

namespace richnull {

// What stops a run: a data file that cannot be used, a results, observed or output file
// that cannot be read or written, memory that ran out, or a thread the system refused.
// what() is the body of the message; each program ends it in its own way (the
// interactive one with its request to hit Enter, which differs from message to message).
class RunError : public std::runtime_error {
 public:
  enum class Problem {
    sample_count,
    sample_size,
    group_count,
    group_size,
    groups_beyond_samples,
    species_label,
    species_abundance,
    totals_differ,
    too_many_individuals,
    data_file_unopenable,
    out_of_memory,
    input_file,
    output_file,
    same_file,  // an output that names an input or another output
    thread_start,
  };

  RunError(Problem problem, const std::string& body) : std::runtime_error(body), problem_(problem) {}
  Problem problem() const { return problem_; }

 private:
  Problem problem_;
};

// Memory ran out for the working tables of a data set.
inline RunError out_of_memory() {
  return {RunError::Problem::out_of_memory, "ERROR: not enough memory for this data set.\nProgram terminated."};
}

}  // namespace richnull
