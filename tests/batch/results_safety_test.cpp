// What richnull-batch leaves in its results file when it cannot finish: another run
// holds the file, the disk fills, the system refuses threads or memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace richnull::batch {
namespace {

using testing::ProcessResult;
using testing::TempDir;

const std::string meadow = RICHNULL_EXAMPLES "/meadow.txt";
const std::string report = "40  species read from file.\ntotal abundance for all species combined is 1143\n";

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

// A second run on a results file that a run holds stops before touching it, whatever it
// was asked to write.
TEST(ResultsSafety, ASecondRunOnAHeldResultsFileStopsAndLeavesItAlone) {
  const TempDir dir;
  const std::string held = dir.write("out.txt", "SAMPLE_1 \n1 \n");
  const HeldFile lock(held);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-s", "4", "-n", "10"},
                                               std::vector<std::string>{"-s", "-4", "-n", "10", "-m", "classic"},
                                               std::vector<std::string>{"-s", "4", "-n", "200", "--part", "2/2"},
                                               std::vector<std::string>{"-s", "4", "-n", "10", "--resume"}}) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {meadow, "out.txt"});
    const ProcessResult r = testing::run_process(RICHNULL_BATCH_BINARY, all, "", dir.path());
    EXPECT_EQ(r.status, 1) << args.back();
    EXPECT_EQ(r.err, "seed: " + args[1] + "\n" + report + "results file \"out.txt\" is in use: another run holds it\n");
    EXPECT_EQ(dir.read("out.txt"), "SAMPLE_1 \n1 \n") << args.back();
  }
}

// A full disk, as a file-size limit gives it: the file keeps its complete rows only, the
// first rows of the run, and the message says how many.
TEST(ResultsSafety, AFailedWriteCutsTheFileBackToItsLastCompleteRow) {
  const TempDir dir;
  const auto limit_file_size = [] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit size{5000, 5000};
    setrlimit(RLIMIT_FSIZE, &size);
  };
  const ProcessResult r = testing::run_process(
      RICHNULL_BATCH_BINARY, {"-q", "-n", "1000", "-s", "3", meadow, "out.txt"}, "", dir.path(), limit_file_size);
  EXPECT_EQ(r.status, 1);
  const std::string cut = dir.read("out.txt");
  ASSERT_FALSE(cut.empty());
  EXPECT_EQ(cut.back(), '\n');
  EXPECT_LE(cut.size(), 5000U);
  const auto rows = std::count(cut.begin(), cut.end(), '\n') - 1;
  EXPECT_EQ(r.err, "seed: 3\ncouldn't write output file \"out.txt\": File too large\nresults file \"out.txt\" holds " +
                       std::to_string(rows) + " iterations, cut back to its last complete row\n");
  ASSERT_EQ(
      testing::run_process(RICHNULL_BATCH_BINARY, {"-q", "-n", "1000", "-s", "3", meadow, "full.txt"}, "", dir.path())
          .status,
      0);
  EXPECT_EQ(dir.read("full.txt").substr(0, cut.size()), cut);
}

// Threads the system refuses, under a process limit that only a user other than root
// is held to: the run stops before the results file is opened.
TEST(ResultsSafety, ARefusedThreadStopsTheRunBeforeTheResultsFileIsTouched) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as nobody under a limit of processes";
  const TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  dir.write("out.txt", "old\n");
  std::filesystem::permissions(dir.path() / "out.txt", std::filesystem::perms(0666));
  // The program and its data in the test's own folder, which nobody may enter wherever
  // the clone sits.
  std::filesystem::copy_file(meadow, dir.path() / "meadow.txt");
  std::filesystem::permissions(dir.path() / "meadow.txt", std::filesystem::perms(0644));
  const std::filesystem::path program = dir.path() / "richnull-batch";
  std::filesystem::copy_file(RICHNULL_BATCH_BINARY, program);
  std::filesystem::permissions(program, std::filesystem::perms(0755));
  const auto as_nobody_without_threads = [] {
    const uid_t nobody = 65534;
    if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(126);
    const rlimit none{0, 0};
    setrlimit(RLIMIT_NPROC, &none);
#if defined(__SANITIZE_ADDRESS__)
    // The leak check at exit runs on a thread of its own, which the limit refuses too.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
  };
  const ProcessResult r = testing::run_process(program, {"-q", "-s", "3", "meadow.txt", "out.txt"}, "", dir.path(),
                                               as_nobody_without_threads);
  ASSERT_NE(r.status, 126) << "cannot become nobody";
  EXPECT_EQ(r.status, 1);
  // As many threads as cores are asked for, so the count depends on the machine.
  EXPECT_EQ(r.err.rfind("seed: 3\ncannot start thread 1 of ", 0), 0U) << r.err;
  EXPECT_TRUE(r.err.ends_with(": Resource temporarily unavailable\n")) << r.err;
  EXPECT_EQ(dir.read("out.txt"), "old\n");
}

// Tables too large for the memory left after the data file is read: the classic
// method's pool of 8333333 individuals under a limit of 16 MB of address space.
TEST(ResultsSafety, TablesThatDoNotFitStopTheRunBeforeTheResultsFileIsTouched) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under a limit of address space";
#endif
  const TempDir dir;
  dir.write("big.txt", "samples 1 8333333\nspecies a 8333333\n");
  dir.write("out.txt", "old\n");
  const auto limit_memory = [] {
    const rlimit memory{16 << 20, 16 << 20};
    setrlimit(RLIMIT_AS, &memory);
  };
  const ProcessResult r = testing::run_process(
      RICHNULL_BATCH_BINARY, {"-m", "classic", "-s", "-3", "big.txt", "out.txt"}, "", dir.path(), limit_memory);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "seed: -3\n1  species read from file.\ntotal abundance for all species combined is 8333333\n"
            "ERROR: not enough memory for this data set.\nProgram terminated.\n");
  EXPECT_EQ(dir.read("out.txt"), "old\n");
}

}  // namespace
}  // namespace richnull::batch
