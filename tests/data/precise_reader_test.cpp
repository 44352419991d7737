// The data file reader as richnull-batch uses it: the same rules as the interactive
// program, a few stricter ones, and messages that name the file, line, word and reason.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/limits.h"
#include "data/reader.h"
#include "data/run_error.h"

namespace richnull {
namespace {

// The message of a precise reading of contents as "d.txt", or "accepted".
std::string precise_message(const std::string& contents) {
  // Reads precisely, then checks. Only a RunError becomes the returned message; anything else
  // thrown escapes and fails the test. The check's report text is discarded.
  std::istringstream in(contents);
  std::ostringstream report;
  try {
    check_data(parse_data(in, Diagnosis::precise, "d.txt"), report, Diagnosis::precise, "d.txt");
    return "accepted";
  } catch (const RunError& error) {
    return error.what();
  }
}

// One refused file: label names the test case, and message is the whole text expected.
struct Refused {
  const char* label;
  std::string contents;
  std::string message;
};

// gtest prints a failing parameter through this, so it shows only the label and not contents that
// can run past the word cap in NUL bytes.
void PrintTo(const Refused& refused, std::ostream* os) { *os << refused.label; }

// Prefixes for messages placed at a line. Messages about the end of the file or about totals name
// the file only.
const std::string at1 = "data file \"d.txt\", line 1: ";
const std::string at2 = "data file \"d.txt\", line 2: ";
const std::string at3 = "data file \"d.txt\", line 3: ";
const std::string at4 = "data file \"d.txt\", line 4: ";

const std::vector<Refused> refused = {
    {"Empty", "", "data file \"d.txt\" is empty"},
    {"OnlyWhiteSpace", " \r\n\t\n", "data file \"d.txt\" is empty"},
    {"ByteOrderMark", "\xEF\xBB\xBFsamples 1 2\nspecies a 2\n",
     at1 + "begins with a UTF-8 byte order mark; save the file as plain text without one"},
    {"CapitalisedSamples", "Samples 1 2\nspecies a 2\n",
     at1 + "expected \"samples\", found \"Samples\": section words are written in lower case"},
    {"StartsWithSpecies", "species\na 2\n",
     at1 + "begins with \"species\"; a data file begins with its samples section: \"samples\", the number of "
           "samples, then their sizes"},
    {"MatrixCsv", "site,Poa_annua,Carex\nA,1,2\nB,0,3\n",
     at1 + "\"site,Poa_annua,Carex\" looks like a table, not a data file; tables are read with --format "
           "sites-rows|species-rows|long"},
    {"OtherFirstWord", "\n\ndata 1 2\n", "data file \"d.txt\", line 3: expected \"samples\", found \"data\""},
    {"SamplesMissing", "samples\n", "data file \"d.txt\" ends before the number of samples"},
    {"SamplesWord", "samples many\n", at1 + "\"many\" is not a number; expected the number of samples"},
    {"SamplesHex", "samples 0x10\n", at1 + "\"0x10\" is not a whole number; expected the number of samples"},
    {"SamplesBeyond32Bits", "samples 2147483648\n",
     at1 + "2147483648 samples are more than the 2147483647 the program takes"},
    {"SampleSizeFraction", "samples 2\n2.5 4\nspecies a 6\n",
     at2 + "\"2.5\" is not a whole number; expected the size of sample 1"},
    {"SampleSizeComma", "samples 2\n3 2,5\nspecies a 6\n",
     at2 + "\"2,5\" is not a whole number; expected the size of sample 2"},
    {"SampleSizeNegative", "samples 2 3 -4\n", at1 + "\"-4\" is negative; expected the size of sample 2"},
    {"SampleSizeTooLarge", "samples 1\n99999999999999999999\n",
     at2 + "\"99999999999999999999\" is too large; expected the size of sample 1"},
    {"SampleSizeMissing", "samples 2 5\n", "data file \"d.txt\" ends before the size of sample 2"},
    {"GroupsAboveSamples", "samples 2 1 1\ngroups 3 1 1 0\n", at2 + "3 groups are more than the 2 samples"},
    {"GroupSizeWord", "samples 2 1 1\ngroups 2 1 y\n", at2 + "\"y\" is not a number; expected the size of group 2"},
    {"GroupSizesBeyondSamples", "samples 3 1 1 1\ngroups 2\n2 2\nspecies a 3\n",
     at3 + "the group sizes add up to 4, more than the 3 samples"},
    {"CapitalisedSpecies", "samples 2 3 4\nSpecies a 3 b 4\n",
     at2 + "expected \"groups\" or \"species\" after the samples section (2 sizes), found \"Species\": section words "
           "are written in lower case"},
    {"OneSampleSizeTooMany", "samples 2 3 4 5\nspecies a 12\n",
     at1 + "expected \"groups\" or \"species\" after the samples section (2 sizes), found \"5\""},
    {"WordAfterGroups", "samples 2 3 4\ngroups 1 2\nplants a 7\n",
     at3 + "expected \"species\" after the groups section, found \"plants\""},
    {"NoSpeciesSection", "samples 2 3 4\n", "data file \"d.txt\" ends before its \"species\" section"},
    // The abundance 0x10 is refused as it stands, with the species it belongs to.
    {"AbundanceHex", "samples 1 16\nspecies\nA 0x10\nB 0\n",
     at3 + "\"0x10\" is not a whole number; expected the abundance of species 1 (\"A\")"},
    {"AbundanceFraction", "samples 1 3\nspecies\nA 1\nB 2.7\n",
     at4 + "\"2.7\" is not a whole number; expected the abundance of species 2 (\"B\")"},
    {"AbundanceComma", "samples 1 3\nspecies\nA 1\nB 2,5\n",
     at4 + "\"2,5\" is not a whole number; expected the abundance of species 2 (\"B\")"},
    {"AbundanceHexWithoutDigits", "samples 1 2\nspecies A 2 C 0x\n",
     at2 + "\"0x\" is not a whole number; expected the abundance of species 2 (\"C\")"},
    {"AbundanceNegative", "samples 1 2\nspecies A 3 B -1\n",
     at2 + "\"-1\" is negative; expected the abundance of species 2 (\"B\")"},
    {"LastNameWithoutAbundance", "samples 1 2\nspecies A 2\nC\n",
     "data file \"d.txt\" ends before the abundance of species 2 (\"C\")"},
    {"TotalsDiffer", "samples 2 3 4\nspecies a 3 b 5\n",
     "data file \"d.txt\": the sample sizes add up to 7, the abundances to 8; the two must be equal"},
    {"MoreIndividualsThanCanBePlaced", "samples 2 4611686018427387904 1 species a 4611686018427387904 b 1",
     "data file \"d.txt\": 4611686018427387905 individuals are more than the 4611686018427387904 the program can "
     "place"},
    // A file without white space (/dev/zero, a binary) ends at a cap.
    {"NoWhiteSpace", std::string(max_word_length + 10, '\0'),
     at1 + "a word longer than 65536 characters; is it a data file?"},
    {"LongName", "samples 1 2\nspecies\n" + std::string(max_word_length + 1, 'x') + " 2\n",
     at3 + "a word longer than 65536 characters; is it a data file?"},
};

// Parameterised over the refused table, with one test per entry.
class PreciseReader : public ::testing::TestWithParam<Refused> {};

TEST_P(PreciseReader, RefusesWithTheFileLineWordAndReason) {
  EXPECT_EQ(precise_message(GetParam().contents), GetParam().message);
}

// Each case is named by its label, so labels must be unique and made of letters, digits and
// underscores, as gtest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(Reader, PreciseReader, ::testing::ValuesIn(refused),
                         [](const ::testing::TestParamInfo<Refused>& row) { return std::string(row.param.label); });

// Outside the table, whose rows every case of it builds: 16 MiB of text.
TEST(PreciseReader, RefusesALineLongerThanAnyDataFileHas) {
  EXPECT_EQ(precise_message("samples 1 2" + std::string(max_line_length, ' ') + "species a 2\n"),
            at1 + "a line longer than 16777216 characters; is it a data file?");
}

// What the precise reading accepts, it reads as the interactive one does.
TEST(PreciseReader, AcceptsWhatThePlainReadingReadsTheSame) {
  // The cases are: plain words on one line; CRLF endings, a signed +5, a zero sample size, a
  // zero-size group and a species named 7; no samples and no species; and one sample of size 0 in
  // one group. In the second, 10 + 0 + 5 + 5 = 20 = 12 + 0 + 8.
  for (const char* contents : {"samples 2 3 4 species a 3 b 4",
                               "samples\r\n4 10 0 5 +5\r\ngroups 3 1 0 2\r\nspecies\r\n"
                               "Poa_annua 12\r\nCarex 0\r\n7 8\r\n",
                               "samples 0 species", "samples 1 0 groups 1 1 species"}) {
    std::istringstream plain_text(contents);
    std::istringstream precise_text(contents);
    const DataSet plain = parse_data(plain_text);
    const DataSet precise = parse_data(precise_text, Diagnosis::precise, "d.txt");
    // All four parsed fields must be equal, and the precise check must accept the file too.
    EXPECT_EQ(precise.tmpfill, plain.tmpfill) << contents;
    EXPECT_EQ(precise.sitegroup, plain.sitegroup) << contents;
    EXPECT_EQ(precise.abund, plain.abund) << contents;
    EXPECT_EQ(precise.actspp, plain.actspp) << contents;
    EXPECT_EQ(precise_message(contents), "accepted");
  }
}

// The interactive reading keeps its rules for the files the precise one refuses: text
// after the digits starts the next word, and a last name alone is no species.
TEST(PreciseReader, ThePlainReadingOfTheSameFilesIsUnchanged) {
  // The plain reading stops "2.7" at the dot, giving 2, and reads "0x" as 0; the precise reading
  // refuses both.
  std::istringstream fraction("samples 1 3\nspecies\nA 1\nB 2.7\n");
  EXPECT_EQ(parse_data(fraction).abund, (std::vector<std::int64_t>{1, 2}));
  std::istringstream hex("samples 1 2\nspecies A 2 C 0x\n");
  EXPECT_EQ(parse_data(hex).abund, (std::vector<std::int64_t>{2, 0}));
  // A file that does not open with "samples" is still read, with no active sites.
  std::istringstream unsampled("data species a 0");
  EXPECT_EQ(parse_data(unsampled).actsites, 0);
}

}  // namespace
}  // namespace richnull
