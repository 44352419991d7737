#include "summary/svg_plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <sstream>

#include "results/richness_files.h"
#include "summary/plot_style.h"
#include "support/random_data.h"
#include "support/subprocess.h"
#include "support/summary_fixture.h"
#include "support/temp_dir.h"
#include "support/xml_tree.h"

namespace richnull::summary {
namespace {

using testing::XmlElement;

std::string plot(bool with_observed) {
  const DataSet data = testing::dataset(testing::two_samples);
  const std::vector<RichnessColumn> columns = richness_columns(data);
  std::istringstream results("SAMPLE_1 SAMPLE_2 GROUP_1 \n2 1 3 \n1 2 3 \n2 2 3 \n");
  const ResultsTally tally = read_results(results, "r.txt", columns, 3);
  const std::vector<std::int32_t> observed{1, 2, 3};
  ExpectedRichness exact(data.abund);
  std::ostringstream out;
  write_plot(out, summarize(columns, tally, exact, with_observed ? &observed : nullptr), exact);
  return out.str();
}

// Every coordinate a number inside the picture: no NaN, nothing drawn off the canvas.
void expectinside(const XmlElement& element, double width, double height) {
  for (const auto& [name, value] : element.attributes) {
    if (name == "x1" || name == "x2" || name == "cx" || name == "x") {
      const double x = std::stod(value);
      EXPECT_TRUE(x >= 0.0 && x <= width) << element.name << ' ' << name << '=' << value;
    }
    if (name == "y1" || name == "y2" || name == "cy" || name == "y") {
      const double y = std::stod(value);
      EXPECT_TRUE(y >= 0.0 && y <= height) << element.name << ' ' << name << '=' << value;
    }
  }
  for (const XmlElement& child : element.children) expectinside(child, width, height);
}

TEST(SvgPlot, IsWellFormedWithOneMarkPerColumn) {
  for (const bool with_observed : {false, true}) {
    const XmlElement svg = testing::parsexml(plot(with_observed));
    EXPECT_EQ(svg.name, "svg");
    EXPECT_EQ(svg.attributes.at("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(svg.attributes.at("version"), "1.1");
    const std::vector<const XmlElement*> columns = svg.find("g", "column");
    ASSERT_EQ(columns.size(), 3U);
    const char* const names[] = {"SAMPLE_1", "SAMPLE_2", "GROUP_1"};
    for (std::size_t c = 0; c < columns.size(); ++c) {
      EXPECT_EQ(columns[c]->find("line", "range").size(), 1U);
      EXPECT_EQ(columns[c]->find("line", "median").size(), 1U);
      EXPECT_EQ(columns[c]->find("circle", "observed").size(), with_observed ? 1U : 0U);
      ASSERT_EQ(columns[c]->find("title").size(), 1U);
      EXPECT_EQ(columns[c]->find("title")[0]->text.rfind(names[c], 0), 0U);
    }
    EXPECT_EQ(svg.find("polyline", "expected").size(), 1U);
    expectinside(svg, std::stod(svg.attributes.at("width")), std::stod(svg.attributes.at("height")));
  }
}

TEST(SvgPlot, DrawsTheCurveFromNothingAtSizeZeroToTheLargestColumn) {
  const XmlElement svg = testing::parsexml(plot(true));
  std::istringstream points(svg.find("polyline", "expected")[0]->attributes.at("points"));
  std::vector<std::pair<double, double>> curve;
  double x = 0.0;
  double y = 0.0;
  char comma = 0;
  while (points >> x >> comma >> y) curve.emplace_back(x, y);
  // Sizes 0 ... 4 of a 4-individual data set, each drawn once.
  ASSERT_EQ(curve.size(), 5U);
  // The group's range bar stands at the curve's last point, where all 3 species are.
  const XmlElement& group = *svg.find("g", "column")[2];
  const XmlElement& range = *group.find("line", "range")[0];
  EXPECT_EQ(std::stod(range.attributes.at("x1")), curve.back().first);
  EXPECT_EQ(std::stod(range.attributes.at("y1")), curve.back().second);
  for (std::size_t i = 1; i < curve.size(); ++i) {
    EXPECT_GT(curve[i].first, curve[i - 1].first);
    EXPECT_LT(curve[i].second, curve[i - 1].second);  // richer is higher up the page
  }
}

// The lines and the plot of a summary of `samples` samples of 1, 2, 3 ... individuals in
// `groups` groups of two, with three iterations and an observation per column, every third
// one outside the range.
struct ManyColumns {
  std::vector<SummaryLine> lines;
  std::string svg;
};

ManyColumns many_columns(std::int32_t samples, std::int32_t groups) {
  std::vector<std::int64_t> sizes;
  for (std::int32_t i = 0; i < samples; ++i) sizes.push_back(1 + i % 40);
  const std::int64_t total = std::accumulate(sizes.begin(), sizes.end(), std::int64_t{0});
  std::vector<std::int64_t> abund(20, total / 20);
  abund[0] += total % 20;
  const DataSet data =
      testing::make_dataset(sizes, abund, std::vector<std::int32_t>(static_cast<std::size_t>(groups), 2));
  const std::vector<RichnessColumn> columns = richness_columns(data);
  ResultsTally tally(columns.size());
  std::vector<std::int32_t> observed;
  for (std::int32_t shift = 0; shift < 3; ++shift) {
    std::vector<std::int32_t> row;
    for (const RichnessColumn& column : columns) {
      row.push_back(static_cast<std::int32_t>(std::min<std::int64_t>(column.size, 20 - shift)));
    }
    tally.add(row);
    if (shift == 0) observed = row;
  }
  for (std::size_t c = 0; c < observed.size(); c += 3) observed[c] = 0;
  ExpectedRichness exact(data.abund);
  ManyColumns many{summarize(columns, tally, exact, &observed), ""};
  std::ostringstream out;
  write_plot(out, many.lines, exact);
  many.svg = out.str();
  return many;
}

// The forest panel: one labelled row per column, smallest first, at one legible pitch
// whatever the number of columns, and an observed value outside the range marked.
TEST(SvgPlot, TheForestPanelHasOneLegibleRowPerColumnSortedBySize) {
  for (const auto& [samples, groups] : {std::pair{4, 1}, std::pair{490, 10}}) {
    const ManyColumns many = many_columns(samples, groups);
    const std::vector<SummaryLine>& lines = many.lines;
    const XmlElement svg = testing::parsexml(many.svg);
    const std::vector<const XmlElement*> rows = svg.find("g", "row");
    ASSERT_EQ(rows.size(), lines.size());
    double previous_y = -1.0;
    std::int64_t previous_size = 0;
    for (const XmlElement* row : rows) {
      const XmlElement& label = *row->find("text", "label").at(0);
      EXPECT_GE(std::stod(label.attributes.at("font-size")), 11.0);
      const double y = std::stod(label.attributes.at("y"));
      EXPECT_GE(y - previous_y, 16.0) << label.text;
      previous_y = y;
      const std::int64_t size = std::stoll(label.text.substr(label.text.find('(') + 1));
      EXPECT_GE(size, previous_size) << label.text;
      previous_size = size;
      EXPECT_EQ(row->find("line", "interval").size(), 1U);
      EXPECT_EQ(row->find("path", "expected").size(), 1U);
    }
    std::size_t outside = 0;
    for (const SummaryLine& line : lines) {
      if (line.fit->observed < line.stats.q025 || line.fit->observed > line.stats.q975) ++outside;
    }
    EXPECT_GT(outside, 0U);
    EXPECT_EQ(svg.find("circle", "outside").size(), outside);
    EXPECT_EQ(svg.find("circle", "inside").size(), lines.size() - outside);
    expectinside(svg, std::stod(svg.attributes.at("width")), std::stod(svg.attributes.at("height")));
  }
}

// A real renderer draws the picture, small and large, without a complaint.
TEST(SvgPlot, RendersWithRsvgConvert) {
  const std::string renderer = "/usr/bin/rsvg-convert";
  if (!std::filesystem::exists(renderer)) GTEST_SKIP() << renderer << " is missing: install librsvg2-bin";
  const testing::TempDir dir;
  for (const auto& [samples, groups] : {std::pair{4, 1}, std::pair{490, 10}}) {
    dir.write("plot.svg", many_columns(samples, groups).svg);
    const testing::ProcessResult r =
        testing::run_process("/usr/bin/timeout", {"120", renderer, "-o", "plot.png", "plot.svg"}, "", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.read("plot.png").substr(0, 4), "\x89PNG");
  }
}

// Names as the user's files give them, control bytes and all: the picture shows them
// with U+FFFD for what is no character, and stays a document that a renderer reads.
TEST(SvgPlot, NamesThatAreNotTextLeaveThePictureWellFormed) {
  const struct {
    std::string name;
    std::string shown;
  } names[] = {
      {"plot\x1b[31m1", "plot\xEF\xBF\xBD[31m1"},            // a terminal's escape sequence
      {"caf\xE9", "caf\xEF\xBF\xBD"},                        // Latin-1, not UTF-8
      {"caf\xC3\xA9 & <b>", "caf\xC3\xA9 &amp; &lt;b&gt;"},  // UTF-8 as it is, markup escaped
      {"tab\there", "tab\xEF\xBF\xBDhere"},
      // A C1 control, one character; a surrogate, no UTF-8, byte by byte.
      {"\xC2\x85next\xED\xA0\x80", "\xEF\xBF\xBDnext\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x8C\xB3 tree", "\xF0\x9F\x8C\xB3 tree"},
  };
  for (const auto& n : names) EXPECT_EQ(svg_text(n.name), n.shown) << n.name;

  const DataSet data = testing::dataset(testing::two_samples);
  std::vector<RichnessColumn> columns = richness_columns(data);
  columns[0].label = names[0].name;
  columns[1].label = names[1].name;
  columns[2].label = names[4].name;
  columns[0].group = columns[1].group = names[4].name;
  std::istringstream results("SAMPLE_1 SAMPLE_2 GROUP_1 \n2 1 3 \n1 2 3 \n");
  const ResultsTally tally = read_results(results, "r.txt", columns, 3);
  ExpectedRichness exact(data.abund);
  std::ostringstream out;
  write_plot(out, summarize(columns, tally, exact, nullptr), exact);
  const XmlElement svg = testing::parsexml(out.str());
  const std::vector<const XmlElement*> rows = svg.find("text", "label");
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0]->text.find('\x1b'), std::string::npos);
  const std::string renderer = "/usr/bin/rsvg-convert";
  if (!std::filesystem::exists(renderer)) GTEST_SKIP() << renderer << " is missing: install librsvg2-bin";
  const testing::TempDir dir;
  dir.write("plot.svg", out.str());
  const testing::ProcessResult r =
      testing::run_process("/usr/bin/timeout", {"60", renderer, "-o", "plot.png", "plot.svg"}, "", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

// Sizes that span more than a decade get a logarithmic size axis between the powers of
// ten around them, with the smallest and the largest column at its ends' decades; sizes
// within a decade keep the linear axis from 0. Each forest row names its sample's group.
TEST(SvgPlot, TheSizeAxisIsLogarithmicBeyondADecadeAndRowsNameTheirGroup) {
  DataSet data;
  data.actsites = 2;
  data.tmpfill = {10, 1000};
  data.totind2 = data.totind = 1010;
  data.groups = 1;
  data.sitegroup = {2};
  data.actspp = 2;
  data.name = {{"a"}, {"b"}};
  data.abund = {1000, 10};
  std::vector<RichnessColumn> columns = named_columns(data, {"small", "large"}, {"wet"});
  std::istringstream results("SAMPLE_1 SAMPLE_2 GROUP_1 \n1 2 2 \n2 2 2 \n");
  const ResultsTally tally = read_results(results, "r.txt", columns, 2);
  ExpectedRichness exact(data.abund);
  std::ostringstream out;
  write_plot(out, summarize(columns, tally, exact, nullptr), exact);
  const XmlElement svg = testing::parsexml(out.str());
  std::vector<std::string> ticks;
  for (const XmlElement* tick : svg.find("g", "ticklabels")[0]->find("text")) {
    if (tick->attributes.at("text-anchor") == "middle") ticks.push_back(tick->text);
  }
  EXPECT_EQ(ticks, (std::vector<std::string>{"10", "20", "50", "100", "200", "500", "1000", "2000", "5000", "10000"}));
  const std::vector<const XmlElement*> marks = svg.find("line", "median");
  const auto x_of = [](const XmlElement* median) {
    return (std::stod(median->attributes.at("x1")) + std::stod(median->attributes.at("x2"))) / 2.0;
  };
  // Decades are equally wide: 10 at the start, 1000 two thirds along, 1010 just after.
  const double start = x_of(marks[0]);
  const double two_decades = x_of(marks[1]) - start;
  EXPECT_NEAR(two_decades, 2.0 / 3.0 * (980.0 - 80.0 - 270.0), 0.2);
  EXPECT_NE(svg.find("g", "axislabels")[0]->find("text")[0]->text.find("logarithmic"), std::string::npos);
  std::vector<std::string> labels;
  for (const XmlElement* label : svg.find("text", "label")) labels.push_back(label->text);
  EXPECT_EQ(labels, (std::vector<std::string>{"small \xC2\xB7 wet (10)", "large \xC2\xB7 wet (1000)", "wet (1010)"}));
  // Within a decade the axis is linear from 0.
  const XmlElement linear = testing::parsexml(plot(false));
  EXPECT_EQ(linear.find("g", "ticklabels")[0]->find("text")[0]->text, "0");
}

TEST(XmlTree, TellsMalformedDocumentsApart) {
  EXPECT_NO_THROW(testing::parsexml("<?xml version=\"1.0\"?>\n<a b=\"1\"><c/>x &amp; y</a>\n"));
  for (const char* bad : {"<a><b></a></b>", "<a b=1/>", "<a>x & y</a>", "<a b=\"1\" b=\"2\"/>", "<a/><b/>", "<a>"}) {
    EXPECT_THROW(testing::parsexml(bad), std::runtime_error) << bad;
  }
}

}  // namespace
}  // namespace richnull::summary
