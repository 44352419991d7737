#include "batch/batchrun.h"

#include <CLI/CLI.hpp>
#include <new>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include "batch/hitenter.h"
#include "batch/methods.h"
#include "batch/progressbar.h"
#include "batch/resultsoutput.h"
#include "dialogue/reader.h"
#include "results/results.h"

#ifndef RICHNULL_VERSION
#define RICHNULL_VERSION "unknown"
#endif

namespace richnull::batch {

namespace {

// Swallows the data file report of a quiet run.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

// The seed line and the seed itself, for the method chosen; nullopt after a usage error.
struct Seed {
  std::uint64_t fast = 0;
  std::int32_t classic = 0;
};

// The fast method's default seed is the clock in milliseconds; the classic one is the
// state word the interactive program would start from at the same reading.
std::optional<Seed> chooseseed(const BatchOptions& options, ClockReading clock) {
  Seed seed;
  if (options.method == Method::classic) {
    if (options.seed.empty()) {
      seed.classic = seedword(clock);
    } else if (const auto typed = parseclassicseed(options.seed)) {
      seed.classic = *typed;
    } else {
      return std::nullopt;
    }
  } else {
    if (options.seed.empty()) {
      seed.fast = static_cast<std::uint64_t>(clock.time) * 1000 + static_cast<std::uint64_t>(clock.millitm);
    } else if (const auto typed = parsefastseed(options.seed)) {
      seed.fast = *typed;
    } else {
      return std::nullopt;
    }
  }
  return seed;
}

// The data file, with its report on standard error unless the run is quiet; nullopt after
// a data error, whose message is already written.
std::optional<DataSet> readdataset(const BatchOptions& options, std::ostream& err) {
  NullBuffer nothing;
  std::ostream silent(&nothing);
  try {
    return readdata(options.datafile, options.quiet ? silent : err);
  } catch (const DataStop& stop) {
    // Every message goes to standard error here: standard output may be the results.
    err << striphitenter(stop.what()) << std::flush;
    return std::nullopt;
  }
}

// Whether one of the extensions does its job without the placements (and their file).
bool skipsplacements(const BatchOptions& options, const std::vector<std::unique_ptr<BatchExtension>>& extensions) {
  bool skip = false;
  for (const auto& extension : extensions) skip = skip || extension->skipsplacements(options);
  return skip;
}

// The results file: the header and the rows of every placement, with the progress bar on
// a terminal. Returns the exit status.
int writeplacements(const BatchOptions& options, const Seed& seed, const BatchConsole& console, const DataSet& data) {
  std::ostream& err = console.err;
  ResultsOutput output(options.resultsfile);
  if (!output.isopen()) {
    err << "couldn't open output file\n" << std::flush;
    return statusfailed;
  }
  std::string header;
  formatheader(header, data.actsites, data.groups);

  const bool showprogress = console.erristerminal && !options.quiet && console.seconds;
  ProgressBar progress(err, options.iterations);
  const double start = showprogress ? console.seconds() : 0.0;
  const RowSink sink = [&](std::string_view rows, std::int64_t done) {
    if (!output.write(rows)) return false;
    if (showprogress) progress.update(done, console.seconds() - start);
    return true;
  };

  bool written = output.write(header);
  if (written) {
    written = options.method == Method::classic ? runclassic(data, seed.classic, options.iterations, sink)
                                                : runfast(data, seed.fast, options.iterations, options.threads, sink);
  }
  written = output.close() && written;
  if (showprogress) progress.finish(options.iterations, console.seconds() - start);
  if (!written) {
    err << "couldn't write output file\n" << std::flush;
    return statusfailed;
  }
  return statusok;
}

// The run after the command line: data file, results file, placements, extensions.
int run(const BatchOptions& options, const Seed& seed, const BatchConsole& console,
        const std::vector<std::unique_ptr<BatchExtension>>& extensions) {
  const std::optional<DataSet> data = readdataset(options, console.err);
  if (!data) return statusfailed;

  if (!skipsplacements(options, extensions)) {
    if (const int status = writeplacements(options, seed, console, *data); status != statusok) return status;
  }

  const BatchContext context{options, *data, console.out, console.err};
  for (const auto& extension : extensions) {
    if (const int status = extension->afterrun(context); status != statusok) return status;
  }
  return statusok;
}

}  // namespace

int runbatch(int argc, const char* const* argv, const BatchConsole& console,
             const std::vector<std::unique_ptr<BatchExtension>>& extensions) {
  CLI::App app{
      "Random placements of the individuals of a species-abundance data set over its samples, "
      "with the species richness of every sample and group, for scripted and repeatable runs.",
      "richnull-batch"};
  app.set_version_flag("--version", "richnull-batch " RICHNULL_VERSION);
  BatchOptions options;
  options.threads = std::clamp(console.cores, 1, maxthreads);
  addbatchoptions(app, options);
  for (const auto& extension : extensions) extension->addoptions(app);

  std::optional<Seed> seed;
  try {
    app.parse(argc, argv);
    seed = chooseseed(options, console.clock);
    if (!seed) {
      throw CLI::ValidationError("--seed", options.method == Method::classic
                                               ? "the classic method takes a seed from -2147483648 to 2147483647"
                                               : "the fast method takes a seed from 0 to 18446744073709551615");
    }
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e, console.out, console.err);
    return status == 0 ? statusok : statususage;
  }

  if (options.method == Method::classic) {
    console.err << "seed: " << seed->classic << '\n' << std::flush;
  } else {
    console.err << "seed: " << seed->fast << '\n' << std::flush;
  }
  try {
    return run(options, *seed, console, extensions);
  } catch (const std::bad_alloc&) {
    console.err << striphitenter("ERROR: not enough memory for this data set.\nProgram terminated.  Hit enter.\n")
                << std::flush;
    return statusfailed;
  }
}

}  // namespace richnull::batch
