// The files richnull-batch writes besides its results: whole or not at all, locked while
// a run holds them, and only beside regular files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace richnull::batch {
namespace {

using testing::ProcessResult;
using testing::RunningProcess;
using testing::TempDir;

const std::string meadow = RICHNULL_EXAMPLES "/meadow.txt";
const std::string transect = RICHNULL_EXAMPLES "/transect.csv";
const std::string habitats = RICHNULL_EXAMPLES "/transect-habitats.csv";

// The names in a folder, hidden ones (temporary files) included.
std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// The lock another run would hold on a file, taken by the test itself.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path) : fd_(open(path.c_str(), O_RDWR)) {
    EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~HeldFile() { close(fd_); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  int fd_;
};

// Each output that the summary writes, by its option and its role in the messages.
struct Output {
  std::string option;
  std::string file;
  std::string role;
};
const std::vector<Output> summary_outputs = {
    {"--summary", "s.tsv", "summary file"},
    {"--plot", "p.svg", "plot file"},
    {"--pmf", "pmf.tsv", "pmf file"},
    {"--curve", "curve.tsv", "curve file"},
};

// A full disk, as a file-size limit gives it, while an output is written: the file keeps
// its old text, no temporary file stays, and the message says why and what is missing.
TEST(WholeOutputs, AWriteThatFailsLeavesTheOldFileAndNamesWhatWasNotWritten) {
  const auto limit_file_size = [] {
    const rlimit size{400, 400};
    setrlimit(RLIMIT_FSIZE, &size);
  };
  for (const Output& output : summary_outputs) {
    const TempDir dir;
    dir.write(output.file, "old\n");
    const ProcessResult r =
        testing::run_process(RICHNULL_BATCH_BINARY, {"-q", "--exact-only", output.option, output.file, meadow}, "",
                             dir.path(), limit_file_size);
    EXPECT_EQ(r.status, 1) << output.option;
    EXPECT_EQ(r.err, "cannot write " + output.role + " \"" + output.file +
                         "\": File too large\nnot written: " + output.role + " \"" + output.file + "\"\n");
    EXPECT_EQ(dir.read(output.file), "old\n");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{output.file});
  }
}

// A full disk part way: what was written stays whole, an output never started is not
// left behind empty.
TEST(WholeOutputs, AnOutputNotStartedIsNotLeftBehind) {
  const TempDir dir;
  const auto limit_file_size = [] {
    const rlimit size{4000, 4000};
    setrlimit(RLIMIT_FSIZE, &size);
  };
  const ProcessResult r = testing::run_process(
      RICHNULL_BATCH_BINARY,
      {"-q", "--exact-only", "--curve", "curve.tsv", "--pmf", "pmf.tsv", "--summary", "s.tsv", meadow}, "", dir.path(),
      limit_file_size);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "cannot write pmf file \"pmf.tsv\": File too large\nnot written: summary file \"s.tsv\", pmf file "
            "\"pmf.tsv\", curve file \"curve.tsv\"\n");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{});
}

// A second run on an output that a run holds stops before anything is written, the
// results file included.
TEST(WholeOutputs, ASecondRunOnAHeldOutputStopsBeforeWritingAnything) {
  for (const Output& output : summary_outputs) {
    const TempDir dir;
    const std::string held = dir.write(output.file, "old\n");
    const HeldFile lock(held);
    const ProcessResult r = testing::run_process(
        RICHNULL_BATCH_BINARY, {"-q", "-s", "4", "-n", "10", output.option, output.file, meadow, "out.txt"}, "",
        dir.path());
    EXPECT_EQ(r.status, 1) << output.option;
    EXPECT_EQ(r.err, "seed: 4\n" + output.role + " \"" + output.file + "\" is in use: another run holds it\n");
    EXPECT_EQ(dir.read(output.file), "old\n");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{output.file});
  }
}

// Forty samples of 2500 individuals and 600 species of equal abundance: an exact pass of
// seconds, long enough to be stopped in.
std::string slow_exact_data() {
  std::string text = "samples 40\n";
  for (int i = 0; i < 40; ++i) text += "2500 ";
  text += "\ngroups 2\n20 20\nspecies\n";
  for (int i = 0; i < 600; ++i)
    text += "sp" + std::to_string(i) + " " + std::to_string(i == 0 ? 100000 - 599 * 166 : 166) + "\n";
  return text;
}

bool appears(const std::filesystem::path& file) {
  for (int i = 0; i < 2000 && !std::filesystem::exists(file); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::filesystem::exists(file);
}

// SIGINT or SIGTERM while the exact distribution is made: the run stops at the next
// species, with the shell's status for the signal, and leaves no output and no
// temporary file.
TEST(WholeOutputs, ASignalBeforeTheOutputsAreCompleteLeavesNone) {
  for (const int signal : {SIGINT, SIGTERM}) {
    const TempDir dir;
    dir.write("data.txt", slow_exact_data());
    RunningProcess running(RICHNULL_BATCH_BINARY,
                           {"-q", "--exact-only", "--pmf", "pmf.tsv", "--summary", "s.tsv", "data.txt"}, dir.path());
    // The outputs are locked once the data are read, and signals caught from then on.
    ASSERT_TRUE(appears(dir.path() / "s.tsv"));
    running.send(signal);
    const ProcessResult r = running.wait();
    EXPECT_EQ(r.status, 128 + signal) << r.err;
    EXPECT_EQ(r.err, std::string("stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                         "\nnot written: summary file \"s.tsv\", pmf file \"pmf.tsv\"\n");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"data.txt"});
  }
}

// The key of a plain results file and the companions of --write-data go only beside
// regular files: beside a device they would be strays (here a link to /dev/null, so that
// a stray would land in the test's folder).
TEST(SideFiles, OnlyBesideRegularFilesWithANote) {
  const TempDir dir;
  std::filesystem::create_symlink("/dev/null", dir.path() / "sink");
  const std::vector<std::string> table = {"--format", "sites-rows", "--groups", habitats, transect};
  std::vector<std::string> results = {"-q", "-s", "3", "-n", "5"};
  results.insert(results.end(), table.begin(), table.end());
  results.push_back("sink");
  const ProcessResult r = testing::run_process(RICHNULL_BATCH_BINARY, results, "", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "seed: 3\nnote: no columns key beside \"sink\", which is not a regular file\n");
  std::vector<std::string> data = {"-q", "--write-data", "sink"};
  data.insert(data.end(), table.begin(), table.end());
  const ProcessResult w = testing::run_process(RICHNULL_BATCH_BINARY, data, "", dir.path());
  EXPECT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(w.err, "note: no columns key or observed richness beside \"sink\", which is not a regular file\n");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"sink"});
  // Beside a regular file they are there.
  data[2] = "data.txt";
  EXPECT_EQ(testing::run_process(RICHNULL_BATCH_BINARY, data, "", dir.path()).status, 0);
  EXPECT_EQ(names_in(dir.path()),
            (std::set<std::string>{"sink", "data.txt", "data.txt.columns.tsv", "data.txt.observed.txt"}));
}

// A name from the user's files with a terminal's escape sequence in it reaches the
// message escaped, so that it cannot recolour or clear the terminal.
TEST(Messages, ShowControlBytesEscaped) {
  const TempDir dir;
  dir.write("groups.csv", "plot,habitat\nT01,wet\nT0\x1b[31m2\a,dry\n");
  const ProcessResult r = testing::run_process(
      RICHNULL_BATCH_BINARY,
      {"-q", "-s", "1", "-n", "10", "--format", "sites-rows", "--groups", "groups.csv", transect, "out.txt"}, "",
      dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("\"T0\\x1b[31m2\\x07\""), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.err.find('\a'), std::string::npos);
}

}  // namespace
}  // namespace richnull::batch
