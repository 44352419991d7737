// richnull-batch on one microbiome table in every form it comes in: a sites-rows CSV, the
// same gzip-compressed, BIOM 2.1 (HDF5) and 1.0 (JSON) as Debian's biom-format packages
// ship them, a QIIME 2 artifact made by QIIME 2 itself, QIIME and mothur tables. Every
// form gives the same results and summary at one seed, and so do the other inputs
// gzip-compressed; every bad input stops with its file and the reason, status 1 and no
// output written.
#include <gtest/gtest.h>

// GCC 12 sees an overlap in "text" + std::string that cannot happen (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace richnull {
namespace {

using testing::ProcessResult;
using testing::TempDir;

// biom-format's example table: 5 observations in 6 samples, 27 reads; the same file as
// BIOM 2.1 from python3-biom-format and as BIOM 1.0 from r-bioc-biomformat.
const std::string hdf5_example = "/usr/share/doc/python3-biom-format/examples/rich_sparse_otu_table_hdf5.biom";
const std::string json_example = "/usr/lib/R/site-library/biomformat/extdata/rich_sparse_otu_table.biom";
const std::vector<std::string> samples = {"Sample1", "Sample2", "Sample3", "Sample4", "Sample5", "Sample6"};
const std::vector<std::string> otus = {"GG_OTU_1", "GG_OTU_2", "GG_OTU_3", "GG_OTU_4", "GG_OTU_5"};
// counts[otu][sample]
const std::vector<std::vector<int>> counts = {
    {0, 0, 1, 0, 0, 0}, {5, 1, 0, 2, 3, 1}, {0, 0, 1, 4, 0, 2}, {2, 1, 1, 0, 0, 1}, {0, 1, 1, 0, 0, 0},
};
// The samples' BODY_SITE in the example's metadata.
const std::vector<std::string> body_site = {"gut", "gut", "gut", "skin", "skin", "skin"};

std::string sites_rows_csv() {
  std::string text = "\"\"";
  for (const std::string& otu : otus) text += "," + otu;
  text += "\n";
  for (std::size_t i = 0; i < samples.size(); ++i) {
    text += samples[i];
    for (const auto& row : counts) text += "," + std::to_string(row[i]);
    text += "\n";
  }
  return text;
}

std::string mothur_shared(const std::vector<std::string>& labels) {
  std::string text = "label\tGroup\tnumOtus";
  for (const std::string& otu : otus) text += "\t" + otu;
  text += "\n";
  for (const std::string& label : labels) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
      text += label + "\t" + samples[i] + "\t5";
      for (const auto& row : counts) text += "\t" + std::to_string(row[i]);
      text += "\n";
    }
  }
  return text;
}

// A QIIME 2 metadata file: the sample-id column, the types directive, a comment.
std::string qiime_metadata(const std::vector<std::string>& sites) {
  std::string text = "sample-id\tBODY_SITE\tdepth\n#q2:types\tcategorical\tnumeric\n# taken in 2014\n";
  for (std::size_t i = 0; i < samples.size(); ++i)
    text += samples[i] + "\t" + sites[i] + "\t" + std::to_string(i) + "\n";
  return text;
}

// richnull-batch run in a folder of its own.
class BatchRun : public ::testing::Test {
 protected:
  ProcessResult run(const std::vector<std::string>& args) const {
    return testing::run_process(RICHNULL_BATCH_BINARY, args, "", dir.path());
  }
  ProcessResult tool(const std::string& program, const std::vector<std::string>& args) const {
    return testing::run_process(program, args, "", dir.path());
  }
  void copy(const std::string& from, const std::string& name) const {
    std::filesystem::copy_file(from, dir.path() / name, std::filesystem::copy_options::overwrite_existing);
  }
  TempDir dir;
};

class Formats : public BatchRun {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(hdf5_example) || !std::filesystem::exists(json_example)) {
      GTEST_SKIP() << "the example BIOM files of python3-biom-format and r-bioc-biomformat are not installed "
                      "(bash scripts/setup.sh installs them)";
    }
  }
};

TEST_F(Formats, OneTableInEveryFormGivesTheSameResultsAndSummary) {
  dir.write("table.csv", sites_rows_csv());
  ASSERT_EQ(tool("/bin/gzip", {"-kn", "table.csv"}).status, 0);
  copy(hdf5_example, "table.biom");
  copy(json_example, "table-json.biom");
  // QIIME's tab-separated table, as biom-format's own converter writes it, with and
  // without the taxonomy column.
  ProcessResult converted = tool("/usr/bin/biom", {"convert", "-i", "table.biom", "-o", "qiime.txt", "--to-tsv"});
  ASSERT_EQ(converted.status, 0) << converted.err;
  converted = tool("/usr/bin/biom",
                   {"convert", "-i", "table.biom", "-o", "qiime-taxonomy.txt", "--to-tsv", "--header-key", "taxonomy"});
  ASSERT_EQ(converted.status, 0) << converted.err;
  ASSERT_NE(dir.read("qiime-taxonomy.txt").find("\ttaxonomy\n"), std::string::npos);
  dir.write("table.shared", mothur_shared({"0.03"}));
  dir.write("two-labels.shared", mothur_shared({"0.03", "0.05"}));

  const std::vector<std::vector<std::string>> forms = {
      {"--format", "sites-rows", "table.csv"},
      {"--format", "sites-rows", "table.csv.gz"},
      {"table.biom"},
      {"table-json.biom"},
      {"qiime.txt"},
      {"qiime-taxonomy.txt"},
      {"--format", "qiime-tsv", "qiime.txt"},
      {"table.shared"},
      {"--label", "0.05", "--format", "mothur-shared", "two-labels.shared"},
  };
  std::string first_results;
  std::string first_summary;
  for (const auto& form : forms) {
    std::vector<std::string> args = form;
    args.insert(args.end(), {"--seed", "11", "-n", "300", "-q", "out.csv", "--summary", "summary.csv"});
    const ProcessResult result = run(args);
    const std::string name = form.back();
    ASSERT_EQ(result.status, 0) << name << ": " << result.err;
    EXPECT_EQ(result.err, "seed: 11\n") << name;
    if (first_results.empty()) {
      first_results = dir.read("out.csv");
      first_summary = dir.read("summary.csv");
      // The header names the samples; the table's observed richness is in the summary.
      EXPECT_EQ(first_results.substr(0, first_results.find('\n')), "Sample1,Sample2,Sample3,Sample4,Sample5,Sample6");
      continue;
    }
    EXPECT_EQ(dir.read("out.csv"), first_results) << name;
    EXPECT_EQ(dir.read("summary.csv"), first_summary) << name;
  }
}

TEST_F(Formats, GroupsComeFromTheMetadataOfTheTableOrOfAFile) {
  copy(hdf5_example, "table.biom");
  copy(json_example, "table-json.biom");
  dir.write("metadata.tsv", qiime_metadata(body_site));
  // The hand-made groups: three gut samples, then three skin samples.
  dir.write("groups.csv",
            "sample,site\nSample1,gut\nSample2,gut\nSample3,gut\nSample4,skin\nSample5,skin\n"
            "Sample6,skin\n");
  dir.write("table.csv", sites_rows_csv());
  const std::vector<std::vector<std::string>> forms = {
      {"--format", "sites-rows", "table.csv", "--groups", "groups.csv"},
      {"table.biom", "--groups-from", "BODY_SITE"},
      {"table-json.biom", "--groups-from", "BODY_SITE"},
      {"table.biom", "--groups", "metadata.tsv", "--groups-from", "BODY_SITE"},
  };
  std::string first;
  for (const auto& form : forms) {
    std::vector<std::string> args = form;
    args.insert(args.end(), {"--seed", "5", "-n", "100", "-q", "out.csv"});
    const ProcessResult result = run(args);
    ASSERT_EQ(result.status, 0) << form.front() << ": " << result.err;
    if (first.empty()) {
      first = dir.read("out.csv");
      EXPECT_EQ(first.substr(0, first.find('\n')), "Sample1,Sample2,Sample3,Sample4,Sample5,Sample6,gut,skin");
      continue;
    }
    EXPECT_EQ(dir.read("out.csv"), first) << form.front();
  }

  // A sample in no group: refused, then left out with --ungrouped, and a groups file
  // of a larger study with --groups-subset.
  dir.write("partial.tsv", qiime_metadata({"gut", "gut", "NA", "skin", "skin", ""}));
  ProcessResult refused = run({"table.biom", "--groups", "partial.tsv", "--groups-from", "BODY_SITE", "-q", "o.csv"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("partial.tsv:6:2: the group of sample \"Sample3\" is NA"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(dir.exists("o.csv"));
  const ProcessResult left_out = run({"table.biom", "--groups", "partial.tsv", "--groups-from", "BODY_SITE",
                                      "--ungrouped", "--seed", "5", "-n", "10", "-q", "o.csv"});
  ASSERT_EQ(left_out.status, 0) << left_out.err;
  const std::string results = dir.read("o.csv");
  // The samples in the table's order, those in no group among them.
  EXPECT_EQ(results.substr(0, results.find('\n')), "Sample1,Sample2,Sample3,Sample4,Sample5,Sample6,gut,skin");

  dir.write("study.csv",
            "sample,site\nSample1,gut\nSample9,gut\nSample2,gut\nSample3,gut\nSample4,skin\n"
            "Sample5,skin\nSample6,skin\nSample8,skin\n");
  const ProcessResult subset = run({"--format", "sites-rows", "table.csv", "--groups", "study.csv", "--groups-subset",
                                    "--seed", "5", "-n", "100", "o2.csv"});
  ASSERT_EQ(subset.status, 0) << subset.err;
  EXPECT_NE(subset.err.find("note: 2 samples of study.csv not in the table, skipped"), std::string::npos) << subset.err;
  EXPECT_EQ(dir.read("o2.csv"), first);
}

TEST_F(Formats, BadInputStopsWithItsFileAndTheReasonAndWritesNothing) {
  copy(hdf5_example, "table.biom");
  dir.write("table.csv", sites_rows_csv());
  ASSERT_EQ(tool("/bin/gzip", {"-kn", "table.csv"}).status, 0);
  const std::string compressed = dir.read("table.csv.gz");
  dir.write("truncated.csv.gz", compressed.substr(0, compressed.size() / 2));
  dir.write("shape.biom",
            R"({"id":null,"format":"Biological Observation Matrix 1.0.0","type":"OTU table","matrix_type":"sparse",
"shape":[3,2],"rows":[{"id":"o1"},{"id":"o2"}],"columns":[{"id":"s1"},{"id":"s2"}],"data":[[0,0,1]]})");
  dir.write("outside.biom",
            R"({"matrix_type":"sparse","rows":[{"id":"o1"}],"columns":[{"id":"s1"}],"data":[[0,3,1]]})");
  dir.write("fraction.biom",
            R"({"matrix_type":"dense","rows":[{"id":"o1"},{"id":"o2"}],"columns":[{"id":"s1"}],"data":[[2],[0.25]]})");
  dir.write("overflow.biom",
            R"({"matrix_type":"dense","rows":[{"id":"o1"}],"columns":[{"id":"s1"}],"data":[[1e99999]]})");
  dir.write("two-labels.shared", mothur_shared({"0.03", "0.05"}));
  dir.write("metadata.tsv", qiime_metadata(body_site));
  dir.write("long-row.txt", "# Constructed from biom file\n#OTU ID\tS1\tS2\ttaxonomy\nO1\t1.0\t1\tS2\tk__A\n");
  dir.write("tabs.csv", "\"\"\tGG_OTU_1\nSample1\t3\n");
  dir.write("semicolons.csv", "\"\";\"GG_OTU_1\";\"GG_OTU_2\"\n\"Sample1\";3;1\n");

  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"truncated.csv.gz", "--format", "sites-rows"},
       "truncated.csv.gz: the gzip-compressed data ends early: the file is truncated"},
      {{"shape.biom"}, "shape.biom: not a table of its ids: its shape is [3,2], its ids 2 rows and 2 columns"},
      {{"outside.biom"}, "outside.biom: not a table of its ids: its data names column 3 of 1"},
      {{"overflow.biom"},
       "overflow.biom: neither a BIOM 2.1 (HDF5) nor a BIOM 1.0 (JSON) table: "
       "[json.exception.out_of_range.406] number overflow parsing '1e99999'"},
      {{"fraction.biom"}, "fraction.biom (sample \"s1\", observation \"o2\"): the count 0.25 is not a whole number"},
      {{"table.biom", "--groups-from", "SITE"},
       "table.biom: the samples' metadata has no column \"SITE\"; its columns are \"BODY_SITE\", "
       "\"BarcodeSequence\", \"Description\", \"LinkerPrimerSequence\""},
      {{"table.biom", "--groups", "metadata.tsv", "--groups-from", "SITE"},
       "metadata.tsv:1: no column is named \"SITE\" in the header (sample-id, BODY_SITE, depth)"},
      {{"two-labels.shared"}, "two-labels.shared:8:1: a second label, \"0.05\" (the first, \"0.03\", is at line 2)"},
      {{"two-labels.shared", "--label", "0.1"},
       "two-labels.shared: no row has the label \"0.1\"; the file's labels are \"0.03\", \"0.05\""},
      {{"long-row.txt"},
       "long-row.txt:3:5: the row of species \"O1\" has more cells than the 2 samples and the taxonomy of the "
       "header"},
      {{"tabs.csv", "--format", "sites-rows"}, "tabs.csv:1: the header holds tabs and no comma: give --sep tab"},
      {{"semicolons.csv", "--format", "sites-rows"},
       "semicolons.csv:1: the header holds semicolons and no comma: give --sep ';'"},
  };
  for (const auto& [args, message] : cases) {
    std::vector<std::string> full = args;
    full.insert(full.end(), {"-q", "out.csv", "--summary", "summary.csv"});
    const ProcessResult result = run(full);
    EXPECT_EQ(result.status, 1) << args.front() << ": " << result.err;
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    EXPECT_FALSE(dir.exists("out.csv")) << args.front();
    EXPECT_FALSE(dir.exists("summary.csv")) << args.front();
  }
}

// QIIME 2 artifacts made by Debian's QIIME 2 framework (Artifact.import_data) from the
// example BIOM file, once for the suite, as a user's `qiime tools import` makes them: the
// feature table, and the same file imported as relative frequencies, a type that
// richnull-batch refuses. Importing QIIME 2 takes some seconds; the run is bounded.
class Artifacts : public Formats {
 protected:
  static void SetUpTestSuite() {
    store_ = std::make_unique<TempDir>();
    const std::string script =
        "import sys\n"
        "try:\n"
        "    import qiime2\n"
        "except ImportError as error:\n"
        "    print(error, end='', file=sys.stderr)\n"
        "    sys.exit(77)\n"
        "for name, kind in (('table.qza', 'FeatureTable[Frequency]'),\n"
        "                   ('rarefied.qza', 'FeatureTable[RelativeFrequency]')):\n"
        "    qiime2.Artifact.import_data(kind, sys.argv[1]).save(name)\n";
    // QIIME 2 keeps its cache under TMPDIR: here, in the folder that goes with the suite.
    made_ = testing::run_process("/usr/bin/env",
                                 {"TMPDIR=" + store_->path().string(), "/usr/bin/timeout", "300", "/usr/bin/python3",
                                  "-c", script, hdf5_example},
                                 "", store_->path());
  }
  static void TearDownTestSuite() { store_.reset(); }

  void SetUp() override {
    Formats::SetUp();
    if (IsSkipped()) return;
    if (made_.status == 77) {
      GTEST_SKIP() << "QIIME 2 cannot be imported (" << made_.err
                   << "); Debian's qiime and q2-types hold it (bash scripts/setup.sh installs them)";
    }
    ASSERT_EQ(made_.status, 0) << made_.err;
    for (const char* name : {"table.qza", "rarefied.qza"}) copy((store_->path() / name).string(), name);
  }

  static inline std::unique_ptr<TempDir> store_;
  static inline ProcessResult made_;
};

TEST_F(Artifacts, AFeatureTableReadsAsItsBiomFileAndAnotherTypeIsRefused) {
  copy(hdf5_example, "table.biom");
  dir.write("metadata.tsv", qiime_metadata(body_site));
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> pairs = {
      {{"table.biom"}, {"table.qza"}},
      {{"table.biom", "--groups-from", "BODY_SITE"},
       {"table.qza", "--groups", "metadata.tsv", "--groups-from", "BODY_SITE"}},
  };
  for (const auto& [biom, artifact] : pairs) {
    std::string results;
    std::string summary;
    for (const auto& form : {biom, artifact}) {
      std::vector<std::string> args = form;
      args.insert(args.end(), {"--seed", "11", "-n", "300", "-q", "out.csv", "--summary", "summary.csv"});
      const ProcessResult result = run(args);
      ASSERT_EQ(result.status, 0) << form.size() << " " << form.front() << ": " << result.err;
      if (results.empty()) {
        results = dir.read("out.csv");
        summary = dir.read("summary.csv");
      } else {
        EXPECT_EQ(dir.read("out.csv"), results) << form.size() << " " << form.front();
        EXPECT_EQ(dir.read("summary.csv"), summary) << form.size() << " " << form.front();
      }
    }
    std::filesystem::remove(dir.path() / "out.csv");
    std::filesystem::remove(dir.path() / "summary.csv");
  }

  const ProcessResult refused = run({"rarefied.qza", "-q", "out.csv", "--summary", "summary.csv"});
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_NE(refused.err.find("rarefied.qza: a QIIME 2 artifact of type FeatureTable[RelativeFrequency]; "
                             "richnull-batch reads FeatureTable[Frequency]"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(dir.exists("out.csv"));
  EXPECT_FALSE(dir.exists("summary.csv"));
}

// BIOM 2.1 as h5py writes it from other tools: the samples' ids variable-length UTF-8,
// the observations' fixed-length ASCII, the matrix only by observation, counts as
// integers.
TEST_F(Formats, Biom21WithUtf8IdsAndAMatrixByObservationReadsAlike) {
  const std::string script =
      "import sys, h5py, numpy\n"
      "counts = numpy.array([[1, 0, 3], [0, 2, 2]])\n"
      "with h5py.File(sys.argv[1], 'w') as f:\n"
      "    f.attrs['format-version'] = [2, 1]\n"
      "    f.attrs['shape'] = [2, 3]\n"
      "    f.create_dataset('observation/ids', data=numpy.array([b'Fusobacterium', b'Prevotella']))\n"
      "    f.create_dataset('sample/ids', data=['Rivière', 'Lac', 'Étang'], dtype=h5py.string_dtype('utf-8'))\n"
      "    rows = [numpy.nonzero(r)[0] for r in counts]\n"
      "    f.create_dataset('observation/matrix/data', data=numpy.concatenate([counts[i][r] for i, r in "
      "enumerate(rows)]))\n"
      "    f.create_dataset('observation/matrix/indices', data=numpy.concatenate(rows).astype('int32'))\n"
      "    f.create_dataset('observation/matrix/indptr', data=numpy.cumsum([0] + [len(r) for r in rows]))\n";
  const ProcessResult made = tool("/usr/bin/python3", {"-c", script, "utf8.biom"});
  ASSERT_EQ(made.status, 0) << made.err;
  // The same with its first cell before the first observation's: no observation's cell.
  const ProcessResult gap = tool("/usr/bin/python3", {"-c",
                                                      "import shutil, h5py\n"
                                                      "shutil.copy('utf8.biom', 'gap.biom')\n"
                                                      "with h5py.File('gap.biom', 'a') as f:\n"
                                                      "    f['observation/matrix/indptr'][...] = [1, 2, 4]\n"});
  ASSERT_EQ(gap.status, 0) << gap.err;
  const ProcessResult refused = run({"gap.biom", "-q", "gap.csv"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("gap.biom: not a table of its ids: /observation/matrix/indptr is not a rising series "
                             "from 0 to the 4 cells of its data"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(dir.exists("gap.csv"));
  dir.write("utf8.csv", ",Fusobacterium,Prevotella\nRivière,1,0\nLac,0,2\nÉtang,3,2\n");
  ASSERT_EQ(run({"utf8.biom", "-s", "2", "-n", "50", "-q", "biom.csv"}).status, 0);
  ASSERT_EQ(run({"--format", "sites-rows", "utf8.csv", "-s", "2", "-n", "50", "-q", "csv.csv"}).status, 0);
  const std::string results = dir.read("biom.csv");
  EXPECT_EQ(results.substr(0, results.find('\n')), "Rivière,Lac,Étang");
  EXPECT_EQ(results, dir.read("csv.csv"));
  // The species' names too, though "Fusobacterium" fills the width of the fixed-length ids.
  ASSERT_EQ(run({"utf8.biom", "-q", "--write-data", "biom.txt"}).status, 0);
  ASSERT_EQ(run({"--format", "sites-rows", "utf8.csv", "-q", "--write-data", "csv.txt"}).status, 0);
  EXPECT_NE(dir.read("biom.txt").find("Fusobacterium"), std::string::npos);
  EXPECT_EQ(dir.read("biom.txt"), dir.read("csv.txt"));
}

// A BIOM 2.1 table of more cells and ids than the reader takes from the file at a time, by
// sample and by observation, its ids of variable or fixed length, reads as its CSV form
// does; an id given twice, past the first ids read, is refused.
TEST_F(Formats, ALargeBiom21ReadsAsItsCsvForm) {
  const std::string script =
      "import sys, numpy\n"
      "from biom.table import Table\n"
      "from biom.util import biom_open\n"
      "rng = numpy.random.default_rng(7)\n"
      "counts = rng.integers(0, 4, size=(4000, 30)) * (rng.random((4000, 30)) < 0.5)\n"
      "taxa = [f'OTU{t}' for t in range(4000)]\n"
      "samples = [f'S{s}' for s in range(30)]\n"
      "with open('large.csv', 'w') as out:\n"
      "    out.write(',' + ','.join(taxa) + '\\n')\n"
      "    for s in range(30):\n"
      "        out.write(samples[s] + ',' + ','.join(map(str, counts[:, s])) + '\\n')\n"
      "with biom_open('large.biom', 'w') as out:\n"
      "    Table(counts.astype(float), taxa, samples).to_hdf5(out, 'test')\n"
      "print(int((counts > 0).sum()))\n";
  const ProcessResult made = tool("/usr/bin/python3", {"-c", script});
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_GT(std::stoi(made.out), 40000);
  // The same file with only the matrix by observation; with the observations' ids as
  // fixed-length ASCII in one block, not in compressed chunks; with an id given twice.
  const ProcessResult altered =
      tool("/usr/bin/python3", {"-c",
                                "import h5py, numpy, shutil\n"
                                "for name in ('by-observation', 'fixed-ids', 'twice'):\n"
                                "    shutil.copy('large.biom', name + '.biom')\n"
                                "with h5py.File('by-observation.biom', 'a') as f:\n"
                                "    del f['sample/matrix']\n"
                                "with h5py.File('fixed-ids.biom', 'a') as f:\n"
                                "    ids = [bytes(i) for i in f['observation/ids'][...]]\n"
                                "    del f['observation/ids']\n"
                                "    f.create_dataset('observation/ids', data=numpy.array(ids))\n"
                                "with h5py.File('twice.biom', 'a') as f:\n"
                                "    f['observation/ids'][3999] = 'OTU1500'\n"});
  ASSERT_EQ(altered.status, 0) << altered.err;
  const ProcessResult refused = run({"twice.biom", "-q", "--write-data", "twice.txt"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("twice.biom: the species name \"OTU1500\" is given twice (also at twice.biom)"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(dir.exists("twice.txt"));
  ASSERT_EQ(run({"--format", "sites-rows", "large.csv", "-q", "--write-data", "csv.txt"}).status, 0);
  for (const std::string name : {"large.biom", "by-observation.biom", "fixed-ids.biom"}) {
    const ProcessResult result = run({name, "-q", "--write-data", name + ".txt"});
    ASSERT_EQ(result.status, 0) << name << ": " << result.err;
    EXPECT_EQ(dir.read(name + ".txt"), dir.read("csv.txt")) << name;
  }
}

// The example table with its OTUs as rows, read as if they were samples, and the other way
// round: it runs, with a warning that names the layout it may have.
TEST_F(Formats, ATableOfTaxaAsRowsReadAsSamplesIsWarnedOf) {
  std::string text = "\"\"";
  for (const std::string& sample : samples) text += "," + sample;
  text += "\n";
  for (std::size_t k = 0; k < otus.size(); ++k) {
    text += otus[k];
    for (const int count : counts[k]) text += "," + std::to_string(count);
    text += "\n";
  }
  dir.write("taxa-rows.csv", text);
  const ProcessResult result = run({"--format", "sites-rows", "-s", "1", "-n", "10", "taxa-rows.csv", "out.csv"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("warning: taxa-rows.csv holds 5 samples and 6 species, and samples named like taxa "
                            "(\"GG_OTU_1\", ...): if its rows are the taxa and its columns the samples, give "
                            "--format species-rows\n"),
            std::string::npos)
      << result.err;
  dir.write("table.csv", sites_rows_csv());
  // The other way round: a table of samples as rows read as one of taxa as rows.
  const ProcessResult swapped = run({"--format", "species-rows", "-s", "1", "-n", "10", "table.csv", "out.csv"});
  ASSERT_EQ(swapped.status, 0) << swapped.err;
  EXPECT_NE(swapped.err.find("warning: table.csv holds 5 samples and 6 species, and samples named like taxa "
                             "(\"GG_OTU_1\", ...): if its rows are the samples and its columns the taxa, give "
                             "--format sites-rows\n"),
            std::string::npos)
      << swapped.err;
  // Each table read as it is: no warning.
  for (const auto& [format, name] :
       {std::pair{"sites-rows", "table.csv"}, std::pair{"species-rows", "taxa-rows.csv"}}) {
    const ProcessResult plain = run({"--format", format, "-s", "1", "-n", "10", name, "out.csv"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err.find("warning"), std::string::npos) << name << ": " << plain.err;
  }
}

// The inputs other than the table gzip-compressed, whatever their names: the plain data
// file, the observed file and the results files read back, whole or as a first part and
// its continuation, give the summary their uncompressed forms give. A truncated one stops
// the run with its name and the reason, before any output.
TEST_F(BatchRun, ResultsObservedAndDataFilesMayBeGzipCompressed) {
  copy(RICHNULL_EXAMPLES "/meadow.txt", "meadow.txt");
  copy(RICHNULL_EXAMPLES "/meadow-observed.txt", "observed.txt");
  dir.write("table.csv", sites_rows_csv());
  ASSERT_EQ(run({"meadow.txt", "-s", "4", "-n", "200", "-q", "out.txt"}).status, 0);
  ASSERT_EQ(run({"--format", "sites-rows", "table.csv", "-s", "4", "-n", "200", "-q", "out.csv"}).status, 0);
  // The CSV results' first row as an observed file; the plain results as a first part of
  // 150 rows with its header and a continuation of 50 rows without one.
  const std::string csv = dir.read("out.csv");
  dir.write("observed.csv", csv.substr(0, csv.find('\n', csv.find('\n') + 1) + 1));
  const std::string plain = dir.read("out.txt");
  std::size_t cut = 0;
  for (int line = 0; line < 151; ++line) cut = plain.find('\n', cut) + 1;
  dir.write("first.txt", plain.substr(0, cut));
  dir.write("rest.txt", plain.substr(cut));
  const ProcessResult gzip = tool("/bin/gzip", {"-kn", "meadow.txt", "observed.txt", "out.txt", "first.txt", "rest.txt",
                                                "out.csv", "observed.csv"});
  ASSERT_EQ(gzip.status, 0) << gzip.err;
  std::filesystem::rename(dir.path() / "rest.txt.gz", dir.path() / "rest-compressed.txt");

  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> pairs = {
      {{"meadow.txt", "--observed", "observed.txt", "out.txt"},
       {"meadow.txt.gz", "--observed", "observed.txt.gz", "out.txt.gz"}},
      {{"meadow.txt", "first.txt", "rest.txt"}, {"meadow.txt", "first.txt.gz", "rest-compressed.txt"}},
      {{"--format", "sites-rows", "table.csv", "--observed", "observed.csv", "out.csv"},
       {"--format", "sites-rows", "table.csv", "--observed", "observed.csv.gz", "out.csv.gz"}},
  };
  for (const auto& [uncompressed, compressed] : pairs) {
    std::string summary;
    for (const auto& form : {uncompressed, compressed}) {
      std::vector<std::string> args = form;
      args.insert(args.begin(), {"--reuse", "-n", "200", "-q", "--summary", "summary.csv"});
      const ProcessResult result = run(args);
      ASSERT_EQ(result.status, 0) << form.back() << ": " << result.err;
      EXPECT_EQ(result.err, "") << form.back();
      if (summary.empty()) {
        summary = dir.read("summary.csv");
        ASSERT_FALSE(summary.empty());
      } else {
        EXPECT_EQ(dir.read("summary.csv"), summary) << form.back();
      }
      std::filesystem::remove(dir.path() / "summary.csv");
    }
  }

  for (const std::string name : {"out.txt.gz", "observed.txt.gz"}) {
    const std::string whole = dir.read(name);
    dir.write("truncated-" + name, whole.substr(0, whole.size() - 12));
  }
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"meadow.txt", "truncated-out.txt.gz"},
       "truncated-out.txt.gz: the gzip-compressed data ends early: the file is truncated"},
      {{"meadow.txt", "--observed", "truncated-observed.txt.gz", "out.txt"},
       "truncated-observed.txt.gz: the gzip-compressed data ends early: the file is truncated"},
  };
  for (const auto& [form, message] : cases) {
    std::vector<std::string> args = form;
    args.insert(args.begin(), {"--reuse", "-n", "200", "-q", "--summary", "summary.csv"});
    const ProcessResult result = run(args);
    EXPECT_EQ(result.status, 1) << form.back() << ": " << result.err;
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    EXPECT_FALSE(dir.exists("summary.csv")) << form.back();
  }
}

TEST_F(Formats, AMistypedFormatGetsTheNearestName) {
  const ProcessResult result = run({"--format", "site-rows", "table.csv", "out.csv"});
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_NE(result.err.find("\"site-rows\" is no format; did you mean sites-rows?"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace richnull
