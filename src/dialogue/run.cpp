#include "dialogue/run.h"

#include <cstdint>
#include <istream>
#include <new>
#include <ostream>
#include <string>
#include <string_view>

#include "data/reader.h"
#include "data/run_error.h"
#include "random/placement.h"
#include "random/ran2.h"
#include "results/results.h"
#include "results/results_lock.h"

namespace richnull {

namespace {

constexpr std::int32_t iterations = 10000;

void write_prompt(std::ostream& out) {
  out << "What is the name of the file with data? (no more than 20 characters)\n"
      << "File should be plain text in the format of:\n"
      << "\nspecies 1 \nabundance of species 1 \nspecies 2\nabundance of species 2\netc."
      << "\n\n for all species in your data set\n";
}

// What follows a stop's message: the request to hit Enter, worded as each message has it.
std::string_view hit_enter(RunError::Problem problem) {
  using Problem = RunError::Problem;
  switch (problem) {
    case Problem::group_size:
      return " Hit enter.\n";
    case Problem::species_label:
      return "  Hit enter. \n";
    case Problem::totals_differ:
      return "\nHit enter to quit program.\n";
    default:
      return "  Hit enter.\n";
  }
}

// Reports a results file problem, if there was one; true when there was.
bool report_result(WriteResult result, std::ostream& out, std::ostream& err) {
  if (result == WriteResult::ok) return false;
  out.flush();
  err << (result == WriteResult::cannot_open ? "couldn't open output file\n" : "couldn't write output file\n");
  err.flush();
  return true;
}

// Everything from the prompts to the last row; data problems leave through RunError.
int run(std::istream& in, std::ostream& out, std::ostream& err, std::int32_t* idum) {
  Ran2 ran2;

  write_prompt(out);
  std::string filein;
  in >> filein;
  out << "Enter a file name for output (no more than 20 characters).\n"
      << "IF FILE EXISTS, IT WILL BE ERASED.\n";
  std::string fileout;
  in >> fileout;
  in.get();  // the key that ended the name, so that a later wait needs a fresh one

  const DataSet data = read_data(filein, out);

  // Held to the last row: a second run on the same results file stops here, before it
  // empties the file, instead of mixing its rows in.
  const ResultsLock lock(fileout);
  if (lock.held_elsewhere()) {
    report_result(WriteResult::cannot_open, out, err);
    return 1;
  }
  const WriteResult created = create_results(fileout, data.actsites, data.groups);
  // A results file that cannot be created is reported and passed over: the first append
  // tries again. One that was created but could not be written ends the run.
  if (report_result(created, out, err) && created == WriteResult::cannot_write) return 1;

  Placement placement(data);
  RichnessRow row;
  for (std::int32_t iter = 0; iter < iterations; ++iter) {
    out << iter << ' ';
    out.flush();
    placement.place(ran2, idum, row);
    if (report_result(append_row(fileout, row), out, err)) return 1;
  }
  out.flush();
  return 0;
}

// The error stop: the message, then a wait for one key. The totals report belongs to the
// data report on standard output; every other stop goes to standard error.
int stop(std::istream& in, std::ostream& out, std::ostream& err, const RunError& error) {
  std::ostream& shown = error.problem() == RunError::Problem::totals_differ ? out : err;
  out.flush();
  shown << error.what() << hit_enter(error.problem());
  shown.flush();
  in.get();
  return 1;
}

}  // namespace

int run_richnull(std::istream& in, std::ostream& out, std::ostream& err, ClockReading clock) {
  std::int32_t first = seed_word(clock);
  try {
    return run(in, out, err, &first);
  } catch (const RunError& error) {
    return stop(in, out, err, error);
  } catch (const std::bad_alloc&) {
    return stop(in, out, err, out_of_memory());
  }
}

}  // namespace richnull
