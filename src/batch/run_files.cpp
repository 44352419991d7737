/*
 * Lists, from the options, the files a batch run reads and the files it writes, each with a role
 * name for messages. output_files joins the results file, the files beside it and the side
 * outputs, in that order. results_companions and add_table_outputs choose which derived names
 * apply. A results file gets no companions when it is reused, skipped by exact_only, unnamed,
 * standard output, or fails regular_or_missing.
 */
#include "batch/run_files.h"

#include <string>

#include "results/columns_key.h"
#include "results/file_writing.h"
#include "results/results_layout.h"
#include "results/run_record.h"
#include "tables/data_format.h"

namespace richnull::batch {

namespace {

// The files beside a regular results file: its run record and, from a table, the key of
// a plain one. The results file's lock covers them: a run writes them only once it holds
// that lock.
std::vector<RoleFile> results_companions(const BatchOptions& options) {
  std::vector<RoleFile> files;
  const std::string& results = options.results_file;
  // "-" is standard output, so there is no name to set a record beside.
  if (options.summary.reuse || options.summary.exact_only || results.empty() || results == "-" ||
      !regular_or_missing(results)) {
    return files;
  }
  files.push_back({"run record file", run_record_name(results)});
  // Only a plain results file from a table gets a key, since .csv and .tsv files carry the labels
  // in their header.
  if (is_table(options.table.format) && results_layout(results) == ResultsLayout::plain) {
    files.push_back({"columns key file", columns_key_name(results)});
  }
  return files;
}

// The files a table input writes besides the results: the three files of --write-data.
void add_table_outputs(const BatchOptions& options, std::vector<RoleFile>& files) {
  if (!is_table(options.table.format)) return;
  const std::string& data = options.table.write_data;
  if (data.empty()) return;
  files.push_back({"data file to write", data});
  // The key and observed names are derived only for a regular or missing data file. Otherwise only
  // the data file itself is listed.
  if (!regular_or_missing(data)) return;
  files.push_back({"columns key file", columns_key_name(data)});
  files.push_back({"observed file to write", observed_name(data)});
}

}  // namespace

std::vector<RoleFile> input_files(const BatchOptions& options) {
  std::vector<RoleFile> files{{"data file", options.data_file}};
  if (!options.table.groups_file.empty()) files.push_back({"groups file", options.table.groups_file});
  // With reuse, the results file is read instead of written, and output_files leaves it out under
  // the same flag.
  if (options.summary.reuse) files.push_back({"results file", options.results_file});
  for (const std::string& part : options.summary.more_results_files) files.push_back({"results file", part});
  if (!options.summary.observed_file.empty()) files.push_back({"observed file", options.summary.observed_file});
  return files;
}

std::vector<RoleFile> side_outputs(const BatchOptions& options) {
  std::vector<RoleFile> files;
  const SummaryOptions& summary = options.summary;
  add_table_outputs(options, files);
  if (!summary.summary_file.empty()) files.push_back({"summary file", summary.summary_file});
  if (!summary.plot_file.empty()) files.push_back({"plot file", summary.plot_file});
  if (!summary.pmf_file.empty()) files.push_back({"pmf file", summary.pmf_file});
  if (!summary.curve_file.empty()) files.push_back({"curve file", summary.curve_file});
  return files;
}

std::vector<RoleFile> output_files(const BatchOptions& options) {
  std::vector<RoleFile> files;
  const SummaryOptions& summary = options.summary;
  // Unlike its companions, the results file is listed even when it is "-" or not regular.
  if (!summary.reuse && !summary.exact_only && !options.results_file.empty()) {
    files.push_back({"results file", options.results_file});
  }
  // Companions come right after the results file and before the side outputs.
  for (const std::vector<RoleFile>& others : {results_companions(options), side_outputs(options)}) {
    files.insert(files.end(), others.begin(), others.end());
  }
  return files;
}

}  // namespace richnull::batch
