/*
 * Tests the data file reader by the text it prints and the data set it builds. A table of bad
 * files runs through the whole dialogue. Each file is written to a temporary folder, its name and
 * a results name are typed as input, and the test checks the messages after the prompts, the
 * status, that the wait took one key and that no results file appeared. Good files go straight to
 * read_data through readtext, and expectsame compares two data sets. The last tests read with
 * parse_data and check_data in the precise diagnosis, where 64-bit counts are taken and errors
 * arrive as RunError.
 */
#include "data/reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/limits.h"
#include "data/run_error.h"
#include "dialogue/run.h"
#include "support/temp_dir.h"

namespace richnull {
namespace {

// Expected messages are compared byte for byte with what the program writes, so their wording,
// spacing and spelling must match it exactly; each ends with the prompt for the wait.
const std::string openfailed = "ERROR: Data input file could not be openned.  Program terminated.  Hit enter.\n";
const std::string bad_samples = "ERROR in reading data for number of samples. Program terminated.  Hit enter.\n";
const std::string bad_groups =
    "ERROR in number of groups read from file.\nMust be a number less than the number of samples.\n"
    "Program terminated.  Hit enter.\n";
const std::string nospecies = "No 'species' label in input file.  Program terminated.  Hit enter. \n";
const std::string groupsum =
    "ERROR in groups: the group sizes add up to more than the number of samples.\nProgram terminated.  Hit enter.\n";
const std::string outofmemory = "ERROR: not enough memory for this data set.\nProgram terminated.  Hit enter.\n";
// A data set whose individuals add up to more than 8333333 stops with this message, and the bound
// is part of the text itself.
const std::string toomany =
    "ERROR: the data set holds more individuals than the program can place (at most 8333333).\n"
    "Program terminated.  Hit enter.\n";

// The index is 1-based: badsample(3) names the third sample size.
std::string badsample(int k) {
  return "ERROR in reading data for sample abundance " + std::to_string(k) + ". Program terminated.  Hit enter.\n";
}
std::string badgroup(int k) {
  return "ERROR in reading number of samples in group " + std::to_string(k) + ".\nProgram terminated. Hit enter.\n";
}
std::string badabund(int k) {
  return "ERROR in reading abundance for species " + std::to_string(k) + ".\nProgram terminated.  Hit enter.\n";
}
// There are two spaces after the species count; report(2, 7) ends in "is 7\n".
std::string report(int actspp, std::int64_t totind) {
  return std::to_string(actspp) + "  species read from file.\ntotal abundance for all species combined is " +
         std::to_string(totind) + "\n";
}
// totind2 is the sum of the sample sizes and totind the sum of the species abundances. In the
// table this message goes to standard output after the report, not to the error stream.
std::string mismatch(std::int64_t totind2, std::int64_t totind) {
  return "Error - your sample abundances do not match the overall abundance\nSum of sample abundances = " +
         std::to_string(totind2) + "\nSum of species abundances = " + std::to_string(totind) +
         "\n\nPlease correct file data and re-run program\nHit enter to quit program.\n";
}

// A file that must stop the run. out is what standard output shows after the prompts.
struct BadFile {
  // Used as the test name, so it must be unique and made only of letters, digits and underscores.
  const char* label;
  std::string contents;
  std::string out;
  // What the error stream shows; it is empty when the message goes to standard output instead.
  std::string err;
};

// gtest prints the parameter through this overload, so a failure shows the label rather than the
// contents, which can run to thousands of bytes.
void PrintTo(const BadFile& bad, std::ostream* os) { *os << bad.label; }

// Rows follow the order of reading: the samples count, sample sizes, groups, group sizes, the
// species label and abundances, then the totals and limits checked after the report.
const std::vector<BadFile> badfiles = {
    {"EmptyFile", "", "", nospecies},
    {"OnlyWhiteSpace", " \t\r\n\v\f\n", "", nospecies},
    {"SamplesNotANumber", "samples x 1 species a 1", "", bad_samples},
    {"SamplesMissingAtEnd", "samples\n", "", bad_samples},
    {"SamplesAbove700", "samples 701", "", bad_samples},
    {"SamplesNegative", "samples -1 species", "", bad_samples},
    {"SamplesOutside32Bits", "samples 2147483648", "", bad_samples},
    {"SamplesSignWithoutDigits", "samples - 1", "", bad_samples},
    {"ThirdSampleSizeNotANumber", "samples 3 1 2 x species a 3", "", badsample(3)},
    {"SecondSampleSizeNegative", "samples 2 1 -4 species a 3", "", badsample(2)},
    {"SecondSampleSizeMissingAtEnd", "samples 2 5\n", "", badsample(2)},
    // The number stops at the point, and ".5" cannot start the next one.
    {"SampleSizeWithFraction", "samples 2 3.5 4 species a 8", "", badsample(2)},
    {"SampleSizeOutside32Bits", "samples 2 1 -2147483649 species", "", badsample(2)},
    {"EndsAfterLastSampleSize", "samples 2 3 4", "", nospecies},
    {"EndsAfterLastSampleSizeAndWhiteSpace", "samples 2 3 4 \r\n", "", nospecies},
    {"GroupsNotANumber", "samples 2 1 1 groups x species a 2", "", bad_groups},
    {"GroupsAboveSamples", "samples 2 1 1 groups 3 1 1 0 species a 2", "", bad_groups},
    {"GroupsNegative", "samples 2 1 1 groups -1 species a 2", "", bad_groups},
    {"GroupsMissingAtEnd", "samples 2 1 1 groups", "", bad_groups},
    {"GroupsWithoutSamples", "data groups 1 0 species a 0", "", bad_groups},
    {"SecondGroupSizeNotANumber", "samples 2 1 1 groups 2 1 y species a 2", "", badgroup(2)},
    {"FirstGroupSizeNegative", "samples 2 1 1 groups 1 -1 species a 2", "", badgroup(1)},
    {"GroupSizeMissingAtEnd", "samples 2 1 1 groups 2 1", "", badgroup(2)},
    {"GroupSizesAddUpToMoreThanSamples", "samples 3 1 1 1 groups 2 2 2 species a 3", "", groupsum},
    {"NoSpeciesLabel", "samples 2 3 4 a 3 b 4", "", nospecies},
    {"CapitalisedSpeciesLabel", "samples 2 3 4 Species a 3 b 4", "", nospecies},
    // "Groups" is not the groups label: read again as the third label, it is not "species".
    {"CapitalisedGroupsLabel", "samples 2 3 4 Groups 1 2 species a 7", "", nospecies},
    {"SpeciesFirstThenName", "species a 3", "", nospecies},
    // The first word is dropped even when it is "groups"; "0" is then the label read twice.
    {"GroupsAsFirstWord", "groups 0 species", "", nospecies},
    {"SecondAbundanceNotANumber", "samples 1 5 species a 2 b x", "", badabund(2)},
    {"FirstAbundanceOutside32Bits", "samples 1 5 species a 99999999999 b 5", "", badabund(1)},
    {"ThirdAbundanceNegative", "samples 1 5 species a 2 b 3 c -1 d 1", "", badabund(3)},
    {"AbundanceSignWithoutDigits", "samples 1 5 species a +", "", badabund(1)},
    {"TotalsDiffer", "samples 2 3 4 species a 3 b 5", report(2, 8) + mismatch(7, 8), ""},
    {"SpeciesWithoutSamples", "data species a 3", report(1, 3) + mismatch(0, 3), ""},
    // Sums beyond 32 bits are reported as they are.
    {"TotalsBeyond32Bits", "samples 2 2147483647 2147483647 species a 2147483647 b 2147483647 c 1",
     report(3, 4294967295) + mismatch(4294967294, 4294967295), ""},
    {"MoreIndividualsThanCanBePlaced", "samples 2 8000000 333334 species a 8333334", report(1, 8333334), toomany},
    // A word that would not end (/dev/zero, a binary) stops where memory would have run
    // out, before it does.
    {"NoWhiteSpace", std::string(max_word_length + 10, '\0'), "", outofmemory},
    {"EndlessName", "samples 1 2 species " + std::string(max_word_length + 1, 'x') + " 2", "", outofmemory},
    // A number longer than any word cannot be read, as one outside 32 bits.
    {"EndlessNumber", "samples 1 " + std::string(max_word_length + 1, '1') + " species a 1", "", badsample(1)},
};

class BadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFileTest, StopsWithItsMessageAndWaitsForOneKey) {
  const BadFile& bad = GetParam();
  const testing::TempDir dir;
  // write returns the full path of the new file, and that path is the first name typed at the
  // prompt.
  const std::string filein = dir.write("data.txt", bad.contents);
  const std::string fileout = (dir.path() / "results.txt").string();

  // After the two names and the key that ended the second, the wait takes "X" and leaves "Y".
  std::istringstream in(filein + "\n" + fileout + "\nXY");
  std::ostringstream out, err;
  const int status = run_richnull(in, out, err, ClockReading{1781568000, 250});
  // Whatever the name reading and the wait left unread in the input.
  const std::string rest(std::istreambuf_iterator<char>(in), {});

  const std::string prompts_end = "IF FILE EXISTS, IT WILL BE ERASED.\n";
  const std::string shown = out.str();
  // Everything after the last prompt line is what the reader printed. A missing prompt stops the
  // test at once, because the later comparisons would mean nothing.
  const auto after = shown.find(prompts_end);
  ASSERT_NE(after, std::string::npos) << shown;
  EXPECT_EQ(shown.substr(after + prompts_end.size()), bad.out);
  EXPECT_EQ(err.str(), bad.err);
  EXPECT_EQ(status, 1);
  // The wait consumed exactly one character, the X.
  EXPECT_EQ(rest, "Y");
  // A rejected data file ends the run before the results file is created.
  EXPECT_FALSE(dir.exists("results.txt"));
}

// The label names each instance, so a failure reads as
// Reader/BadFileTest.StopsWithItsMessageAndWaitsForOneKey/EmptyFile.
INSTANTIATE_TEST_SUITE_P(Reader, BadFileTest, ::testing::ValuesIn(badfiles),
                         [](const ::testing::TestParamInfo<BadFile>& row) { return std::string(row.param.label); });

TEST(Reader, MissingFileStopsWithTheOpenMessage) {
  const testing::TempDir dir;
  // The data file name points into an empty temporary folder, so it does not exist; X is the key
  // for the wait.
  std::istringstream in((dir.path() / "absent.txt").string() + "\n" + (dir.path() / "results.txt").string() + "\nXY");
  std::ostringstream out, err;
  EXPECT_EQ(run_richnull(in, out, err, ClockReading{1781568000, 250}), 1);
  EXPECT_EQ(err.str(), openfailed);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Y");
  EXPECT_FALSE(dir.exists("results.txt"));
}

// A data file that opens but cannot be read: a folder, or a read error of the system.
TEST(Reader, AFolderOrAReadErrorStopsWithTheOpenMessage) {
  const testing::TempDir dir;
  // Both names open without error but fail on the first read, and the reader reports them like a
  // file that does not exist.
  for (const std::string& filein : {dir.path().string(), std::string("/proc/self/mem")}) {
    std::istringstream in(filein + "\n" + (dir.path() / "results.txt").string() + "\nXY");
    std::ostringstream out, err;
    EXPECT_EQ(run_richnull(in, out, err, ClockReading{1781568000, 250}), 1) << filein;
    EXPECT_EQ(err.str(), openfailed) << filein;
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Y");
    EXPECT_FALSE(dir.exists("results.txt"));
  }
}

// Reads contents through the data file route and returns the data set and the report.
struct Read {
  DataSet data;
  std::string report;
};

// The temporary folder, and the file in it, goes away on return. read_data has finished with the
// file by then, and the data set is moved out.
Read readtext(const std::string& contents) {
  const testing::TempDir dir;
  std::ostringstream shown;
  DataSet data = read_data(dir.write("data.txt", contents), shown);
  return {std::move(data), shown.str()};
}

std::vector<std::string> names(const DataSet& data) {
  std::vector<std::string> all;
  // Only the names are compared, one string per species in file order.
  for (const SppArray& record : data.name) all.push_back(record.sppname);
  return all;
}

// Compares the fields the reader fills, so two texts that should read alike can be checked in one
// call.
void expectsame(const DataSet& a, const DataSet& b) {
  EXPECT_EQ(a.actsites, b.actsites);
  EXPECT_EQ(a.tmpfill, b.tmpfill);
  EXPECT_EQ(a.totind2, b.totind2);
  EXPECT_EQ(a.groups, b.groups);
  EXPECT_EQ(a.sitegroup, b.sitegroup);
  EXPECT_EQ(a.actspp, b.actspp);
  EXPECT_EQ(names(a), names(b));
  EXPECT_EQ(a.abund, b.abund);
  EXPECT_EQ(a.totind, b.totind);
}

// Sample sizes 3+4 and abundances 3+4 both give 7, so totind2 and totind agree. With no groups
// section, groups is 0 and sitegroup is empty.
TEST(Reader, ReadsSamplesAndSpeciesAndReportsThem) {
  const Read r = readtext("samples 2 3 4 species a 3 b 4");
  EXPECT_EQ(r.report, "2  species read from file.\ntotal abundance for all species combined is 7\n");
  EXPECT_EQ(r.data.actsites, 2);
  EXPECT_EQ(r.data.tmpfill, (std::vector<std::int64_t>{3, 4}));
  EXPECT_EQ(r.data.totind2, 7);
  EXPECT_EQ(r.data.groups, 0);
  EXPECT_TRUE(r.data.sitegroup.empty());
  EXPECT_EQ(r.data.actspp, 2);
  EXPECT_EQ(names(r.data), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r.data.abund, (std::vector<std::int64_t>{3, 4}));
  EXPECT_EQ(r.data.totind, 7);
}

TEST(Reader, ReadsGroupsAndOnlyTheSumsMustAgree) {
  // The four sample sizes sum to 10+0+5+5=20, with +5 read as 5, and the abundances 12+0+8 also
  // give 20. The group sizes 1 0 2 sum to 3, within the 4 samples. A zero abundance still counts
  // as a species.
  const Read r = readtext("samples\n4 10 0 5 +5\ngroups 3\n1 0 2\nspecies\nPoa_annua 12\nCarex 0\n7 8\n");
  EXPECT_EQ(r.report, report(3, 20));
  EXPECT_EQ(r.data.tmpfill, (std::vector<std::int64_t>{10, 0, 5, 5}));
  EXPECT_EQ(r.data.groups, 3);
  EXPECT_EQ(r.data.sitegroup, (std::vector<std::int32_t>{1, 0, 2}));
  // Any word is a name, a number too.
  EXPECT_EQ(names(r.data), (std::vector<std::string>{"Poa_annua", "Carex", "7"}));
  EXPECT_EQ(r.data.abund, (std::vector<std::int64_t>{12, 0, 8}));
}

TEST(Reader, TheEndOfTheSpeciesSectionAddsNoSpecies) {
  // White space after the last abundance, or a last name with nothing after it, adds
  // no species and no message.
  const Read plain = readtext("samples 1 7 species a 3 b 4");
  // Each ending is compared against the plain text: trailing white space of several kinds, or a
  // last name c with no abundance after it.
  for (const char* ending : {"\n", " \t\r\n\n", " c", " c\r\n", "\nc \n"}) {
    SCOPED_TRACE(ending);
    const Read r = readtext(std::string("samples 1 7 species a 3 b 4") + ending);
    EXPECT_EQ(r.report, plain.report);
    expectsame(r.data, plain.data);
  }
  EXPECT_EQ(plain.data.actspp, 2);
}

TEST(Reader, NumbersEndWhereTheirDigitsEnd) {
  // The character after the digits starts the next word: here the labels and a name.
  const Read r = readtext("samples 2 3 4groups 1 2species a 3b 4");
  EXPECT_EQ(r.data.tmpfill, (std::vector<std::int64_t>{3, 4}));
  EXPECT_EQ(r.data.sitegroup, (std::vector<std::int32_t>{2}));
  EXPECT_EQ(names(r.data), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r.data.abund, (std::vector<std::int64_t>{3, 4}));
}

TEST(Reader, AWordOtherThanGroupsIsReadAgainAsTheSpeciesLabel) {
  // "species" is looked at as a possible groups label, then read again; "groups" after it
  // is a species name.
  const Read r = readtext("samples 1 3\nspecies groups 3");
  // No groups section was read, so groups stays 0.
  EXPECT_EQ(r.data.groups, 0);
  EXPECT_EQ(names(r.data), (std::vector<std::string>{"groups"}));
  EXPECT_EQ(r.data.abund, (std::vector<std::int64_t>{3}));
}

TEST(Reader, WithoutSamplesTheFirstWordIsDroppedAndOnlyZeroTotalsPass) {
  // Samples with a capital is not the samples label, so it is dropped as the first word. With no
  // samples the sample sum is 0, and only abundances that add to 0 match it.
  const Read r = readtext("Samples species a 0 b 0");
  EXPECT_EQ(r.report, report(2, 0));
  EXPECT_EQ(r.data.actsites, 0);
  EXPECT_TRUE(r.data.tmpfill.empty());
  EXPECT_EQ(r.data.actspp, 2);
  // No samples also allows a groups section with no groups.
  EXPECT_EQ(readtext("x groups 0 species").report, report(0, 0));
}

TEST(Reader, AsManyGroupsAsSamplesAndMoreThan22AreAccepted) {
  // Thirty groups of size 1 over thirty samples: a group count equal to the samples and group
  // sizes summing to exactly the sample count are both accepted.
  std::string text = "samples 30";
  for (int i = 0; i < 30; ++i) text += " 1";
  text += " groups 30";
  for (int i = 0; i < 30; ++i) text += " 1";
  const Read r = readtext(text + " species a 30");
  EXPECT_EQ(r.data.groups, 30);
  EXPECT_EQ(r.data.sitegroup, std::vector<std::int32_t>(30, 1));
  // The smallest case of the same rule: 2 groups over 2 samples.
  EXPECT_EQ(readtext("samples 2 1 1 groups 2 1 1 species a 2").data.groups, 2);
}

TEST(Reader, Accepts700SamplesWithTablesSizedFromTheData) {
  // 700 is the most samples the interactive reader takes; SamplesAbove700 shows 701 being refused.
  std::string text = "samples 700";
  for (int i = 0; i < 700; ++i) text += " 1";
  const Read r = readtext(text + " species a 700");
  EXPECT_EQ(r.data.actsites, 700);
  EXPECT_EQ(r.data.tmpfill, std::vector<std::int64_t>(700, 1));
  EXPECT_EQ(r.data.totind2, 700);
}

TEST(Reader, ReadsAt6000PairsAndIgnoresTheRest) {
  // One sample of size 6000 balances 6000 species of abundance 1 each.
  std::string text = "samples 1 6000 species";
  for (int i = 1; i <= 6000; ++i) text += " s" + std::to_string(i) + " 1";
  // The 6001st pair is not looked at, even with an abundance that could not be read.
  for (const char* rest : {"", " s6001 1", " s6001 x", " s6001"}) {
    SCOPED_TRACE(rest);
    const Read r = readtext(text + rest);
    // Each rest leaves the report at 6000 species, so the reading stops at the cap without
    // touching the next word.
    EXPECT_EQ(r.report, report(6000, 6000));
    EXPECT_EQ(r.data.actspp, 6000);
    EXPECT_EQ(r.data.name.back().sppname, "s6000");
    EXPECT_EQ(r.data.abund.size(), 6000U);
  }
}

TEST(Reader, AcceptsTheMostIndividualsTheProgramCanPlace) {
  // 8333332+1 = 8333333, exactly the bound in toomany, while MoreIndividualsThanCanBePlaced
  // refuses 8333334.
  EXPECT_EQ(readtext("samples 2 8000000 333333 species a 8333332 b 1").report, report(2, 8333333));
}

// richnull-batch's reader: 64-bit sizes and abundances, more samples and species than the
// interactive program takes; numbers beyond 2^62 cannot be read, sums beyond it are too
// many individuals, whether they overflow 64 bits or not.
DataSet parse_batch(const std::string& text) {
  std::istringstream in(text);
  // The name big.txt appears only in messages; the text itself is read from memory.
  return parse_data(in, Diagnosis::precise, "big.txt");
}

TEST(BatchReader, TakesCountsBeyond32BitsAndMoreSamplesAndSpecies) {
  // Sample sizes 5000000000+4611686013427387904 and abundances 4611686018427387903+1 both add up
  // to 2^62. That is accepted, and check_data reports it the same way as the interactive reader.
  const DataSet big = parse_batch("samples 2 5000000000 4611686013427387904 species a 4611686018427387903 b 1");
  EXPECT_EQ(big.tmpfill, (std::vector<std::int64_t>{5000000000, 4611686013427387904}));
  EXPECT_EQ(big.abund, (std::vector<std::int64_t>{4611686018427387903, 1}));
  EXPECT_EQ(big.totind, std::int64_t{1} << 62);
  std::ostringstream shown;
  check_data(big, shown, Diagnosis::precise, "big.txt");
  EXPECT_EQ(shown.str(), report(2, std::int64_t{1} << 62));

  std::string wide = "samples 701";
  for (int i = 0; i < 701; ++i) wide += " 1";
  wide += " species";
  // 701 samples and 6001 species both go past the interactive caps. The first 701 species have
  // abundance 1 and the rest 0, so the species sum of 701 equals the sample sum.
  for (int i = 0; i < 6001; ++i) wide += " s " + std::to_string(i < 701 ? 1 : 0);
  const DataSet many = parse_batch(wide);
  EXPECT_EQ(many.actsites, 701);
  EXPECT_EQ(many.actspp, 6001);
}

TEST(BatchReader, RefusesNumbersBeyond62BitsAndTooManyIndividuals) {
  // The shared tail of the two overflow messages and of the one within 64 bits.
  const std::string too_many = " more than the 4611686018427387904 the program can place";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"samples 1 4611686018427387905 species a 1",
       "line 1: \"4611686018427387905\" is too large; expected the size of sample 1"},
      {"samples 1 5 species a 4611686018427387905",
       "line 1: \"4611686018427387905\" is too large; expected the abundance of species 1 (\"a\")"},
      {"samples 3000000000 species", "line 1: 3000000000 samples are more than the 2147483647 the program takes"},
      // Two billion samples announced, two given: no room is claimed for the rest.
      {"samples 2000000000 3 4 species", "line 1: \"species\" is not a number; expected the size of sample 3"},
      // Two sizes of 2^62 overflow a 64-bit sum; the reading stops at the second.
      {"samples 2 4611686018427387904 4611686018427387904 species a 1",
       ": the individuals add up to more than 9223372036854775807," + too_many},
      {"samples 1 1 species a 4611686018427387904 b 4611686018427387904",
       ": the individuals add up to more than 9223372036854775807," + too_many},
      // Within 64 bits, the sum is checked after the report.
      {"samples 2 4611686018427387904 1 species a 4611686018427387904 b 1",
       ": 4611686018427387905 individuals are" + too_many},
  };
  // Every case must throw RunError from parse_data or check_data; reaching ADD_FAILURE means the
  // text was accepted.
  for (const auto& [text, message] : cases) {
    try {
      std::ostringstream shown;
      check_data(parse_batch(text), shown, Diagnosis::precise, "big.txt");
      ADD_FAILURE() << text;
    } catch (const RunError& error) {
      // A message tied to a line follows the file name after a comma. The others start with a
      // colon and are appended as they are, as in data file "big.txt": 4611686018427387905
      // individuals are more than the limit.
      EXPECT_EQ(error.what(), "data file \"big.txt\"" + (message.starts_with("line") ? ", " + message : message))
          << text;
    }
  }
}

TEST(Reader, CarriageReturnsAndOtherWhiteSpaceReadLikeBlanks) {
  // The same data, once without and once with a groups section.
  for (const std::string& lf : {std::string("samples\n3\n1\n2\n3\nspecies\na\n4\nb\n2\n"),
                                std::string("samples\n3\n1\n2\n3\ngroups\n2\n1\n2\nspecies\na\n4\nb\n2\n")}) {
    std::string crlf, mixed;
    for (char c : lf) {
      // crlf turns each line end into CR LF. mixed replaces it with a blank, tab, vertical tab,
      // form feed and CR, so no newline is left.
      crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
      mixed += c == '\n' ? std::string(" \t\v\f\r") : std::string(1, c);
    }
    const Read plain = readtext(lf);
    for (const std::string& variant : {crlf, mixed}) {
      const Read r = readtext(variant);
      EXPECT_EQ(r.report, plain.report);
      expectsame(r.data, plain.data);
    }
    EXPECT_EQ(names(plain.data), (std::vector<std::string>{"a", "b"}));
  }
}

TEST(Reader, ReadsADataFileThatCannotSeek) {
  // Going back to the label after a look ahead must not need a seekable file.
  const testing::TempDir dir;
  const std::string fifo = (dir.path() / "data.fifo").string();
  // A named pipe cannot seek, so a reader that went back to the label by seeking would fail here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe blocks until its other end opens, so the writer runs in its own thread while
  // read_data opens the reading end. The temporary stream closes the pipe when it goes, which ends
  // the input.
  std::thread writer([&fifo] { std::ofstream(fifo) << "samples 2 3 4 species a 3 b 4"; });
  std::ostringstream shown;
  const DataSet data = read_data(fifo, shown);
  writer.join();
  expectsame(data, readtext("samples 2 3 4 species a 3 b 4").data);
  EXPECT_EQ(data.actspp, 2);
}

TEST(Reader, ExampleFileIsAccepted) {
  std::ostringstream shown;
  // RICHNULL_EXAMPLES comes from the build. The example must have groups and matching totals, and
  // its report must be the only output.
  const DataSet data = read_data(RICHNULL_EXAMPLES "/small.txt", shown);
  EXPECT_EQ(data.totind, data.totind2);
  EXPECT_GT(data.groups, 0);
  EXPECT_EQ(shown.str(), report(data.actspp, data.totind));
}

}  // namespace
}  // namespace richnull
