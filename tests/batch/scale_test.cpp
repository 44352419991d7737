// richnull-batch beyond the interactive program's limits: large tables, the memory budget
// and the classic method's limits, run as a program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace richnull::batch {
namespace {

using testing::ProcessResult;
using testing::TempDir;

class BeyondLimits : public ::testing::Test {
 protected:
  BeyondLimits() { dir.write("data.txt", "samples 2 30 40\nspecies a 30 b 39 c 1\n"); }
  ProcessResult run(const std::vector<std::string>& args) const {
    return testing::run_process(RICHNULL_BATCH_BINARY, args, "", dir.path());
  }
  TempDir dir;
};

// 800 samples of 10250 to 12250 individuals and 1300 species, 9000000 individuals: 300
// species more abundant than the samples, split sample by sample, and 1000 rarer ones,
// placed one individual at a time. Every column's mean over the iterations agrees with
// the exact expectation of the summary within five of its standard errors (the exact
// distribution of groups of millions of individuals is left out: it is not what is
// tested here, and takes minutes).
TEST_F(BeyondLimits, ALargeTableHasTheExactMeanRichnessInEveryColumn) {
  std::ostringstream text;
  text << "samples 800\n";
  for (int j = 0; j < 800; ++j) text << 11250 + (j % 5 - 2) * 500 << '\n';
  text << "groups 2\n400 400\nspecies\n";
  std::int64_t rare = 0;
  for (int k = 0; k < 1000; ++k) {
    const int a = 1 + k * 7 % 599;
    text << "rare_" << k << ' ' << a << '\n';
    rare += a;
  }
  const std::int64_t common = (9000000 - rare) / 300;
  for (int k = 0; k < 300; ++k) {
    text << "common_" << k << ' ' << (k == 0 ? 9000000 - rare - 299 * common : common) << '\n';
  }
  dir.write("large.txt", text.str());

  constexpr int iterations = 128;
  const ProcessResult r = run({"-q", "-n", std::to_string(iterations), "-s", "15", "-j", "2", "large.txt",
                               "results.txt", "--summary", "summary.tsv", "--no-exact"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream summary(dir.read("summary.tsv"));
  std::string line;
  std::getline(summary, line);
  ASSERT_EQ(line.rfind("column\tsize\tmean\tsd\tq025\tmedian\tq975\texpected\texpected_sd", 0), 0u) << line;
  int columns = 0;
  while (std::getline(summary, line)) {
    std::istringstream fields(line);
    std::string name;
    double size = 0, mean = 0, sd = 0, q025 = 0, median = 0, q975 = 0, expected = 0, expected_sd = 0;
    fields >> name >> size >> mean >> sd >> q025 >> median >> q975 >> expected >> expected_sd;
    ASSERT_TRUE(fields) << line;
    EXPECT_GT(expected_sd, 0.5) << name;
    EXPECT_NEAR(mean, expected, 5 * expected_sd / std::sqrt(iterations)) << name;
    ++columns;
  }
  EXPECT_EQ(columns, 802);
}

TEST_F(BeyondLimits, SizesAndAbundancesBeyond32BitsArePlaced) {
  dir.write("huge.txt", "samples 3\n5000000000 3000000000 1\nspecies\na 7999999990\nb 10\nc 1\n");
  const ProcessResult r = run({"-n", "2", "-s", "9", "huge.txt", "-"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "seed: 9\n3  species read from file.\ntotal abundance for all species combined is 8000000001\n");
  // Sample 3 holds one individual; the others hold a's with b's and c spread over them.
  std::istringstream rows(r.out);
  std::string header, row;
  std::getline(rows, header);
  EXPECT_EQ(header, "SAMPLE_1 SAMPLE_2 SAMPLE_3 ");
  int count = 0;
  while (std::getline(rows, row)) {
    std::istringstream values(row);
    int s1 = 0, s2 = 0, s3 = 0;
    values >> s1 >> s2 >> s3;
    EXPECT_GE(s1, 1);
    EXPECT_LE(s1, 3);
    EXPECT_GE(s2, 1);
    EXPECT_EQ(s3, 1);
    ++count;
  }
  EXPECT_EQ(count, 2);
}

// The data set of two samples and three species: one thread of the permutation needs 1460 bytes, of the
// sequential strategy 1452, almost all of it the texts of the chunks in flight. (How the
// budget lowers the threads is checked in-process, where the cores can be chosen.)
TEST_F(BeyondLimits, TheMemoryBudgetChoosesTheStrategyOrRefusesTheRun) {
  const std::string report = "3  species read from file.\ntotal abundance for all species combined is 70\n";
  const std::string fallback =
      "note: the permutation strategy would need 1460 bytes (1.4 KiB) per thread, more than the memory budget of 1459 "
      "bytes (1.4 KiB): the sequential strategy is used\n";
  struct Case {
    const char* memory;
    int status;
    std::string err;  // after the seed line and the report
  };
  const std::vector<Case> cases = {
      {"1460", 0, ""},
      {"1459", 0, fallback},
      {"1K", 1,
       "ERROR: the fast method needs 1452 bytes (1.4 KiB) for the working tables of one thread, more than the memory "
       "budget of 1024 bytes (1.0 KiB) (--memory).\nProgram terminated.\n"},
  };
  for (const Case& c : cases) {
    const std::string results = std::string("out_") + c.memory + ".txt";
    const ProcessResult r = run({"-n", "70", "-s", "4", "-j", "1", "--memory", c.memory, "data.txt", results});
    EXPECT_EQ(r.status, c.status) << c.memory;
    EXPECT_EQ(r.err, "seed: 4\n" + report + c.err) << c.memory;
    EXPECT_EQ(dir.exists(results), c.status == 0) << c.memory;
  }
  // The note goes with the seed: a quiet run shows it too, since it decides the results.
  EXPECT_EQ(run({"-q", "-n", "1", "-j", "1", "--memory", "1459", "-s", "4", "data.txt", "-"}).err,
            "seed: 4\n" + fallback);
  EXPECT_NE(dir.read("out_1460.txt"), dir.read("out_1459.txt"));
}

TEST_F(BeyondLimits, TheClassicMethodRefusesDataSetsBeyondTheInteractiveProgramsLimits) {
  // One sample takes all individuals but one per other sample.
  const auto file = [](int samples, int species, std::int64_t each) {
    std::ostringstream text;
    text << "samples " << samples << ' ' << each * species - (samples - 1);
    for (int j = 1; j < samples; ++j) text << " 1";
    text << "\nspecies";
    for (int s = 0; s < species; ++s) text << " s " << each;
    text << '\n';
    return text.str();
  };
  struct Case {
    std::string data;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {file(701, 1, 701), "700 samples, as richnull does; the data set has 701"},
      {file(1, 6001, 1), "6000 species, as richnull does; the data set has 6001"},
      {file(2, 1, 8333334), "8333333 individuals, as richnull does; the data set has 8333334"},
  };
  for (const Case& c : cases) {
    dir.write("big.txt", c.data);
    const ProcessResult r = run({"-q", "-m", "classic", "-s", "-5", "big.txt", "out.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "seed: -5\nERROR: the classic method places at most " + c.refusal +
                         ". The fast method takes it.\nProgram terminated.\n");
    EXPECT_FALSE(dir.exists("out.txt"));
    EXPECT_EQ(run({"-q", "-n", "1", "-s", "1", "big.txt", "-"}).status, 0);
  }
}

}  // namespace
}  // namespace richnull::batch
