#include "summary/svg_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "results/richness_files.h"
#include "support/summary_fixture.h"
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

TEST(XmlTree, TellsMalformedDocumentsApart) {
  EXPECT_NO_THROW(testing::parsexml("<?xml version=\"1.0\"?>\n<a b=\"1\"><c/>x &amp; y</a>\n"));
  for (const char* bad : {"<a><b></a></b>", "<a b=1/>", "<a>x & y</a>", "<a b=\"1\" b=\"2\"/>", "<a/><b/>", "<a>"}) {
    EXPECT_THROW(testing::parsexml(bad), std::runtime_error) << bad;
  }
}

}  // namespace
}  // namespace richnull::summary
