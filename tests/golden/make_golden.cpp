// Writes the golden data file and the results file of its whole run at a fixed clock
// reading. The rows come from the literal reference of the placement and the lines are
// written here by hand, so that nothing of the program's own placement or writer goes
// into the file the program is compared with. Run it only when the golden run must
// change:  make_golden [folder]   (default: the tests' data folder).

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

#include "data/dataset.h"
#include "golden/golden.h"
#include "reference/literal_placement.h"
#include "reference/plain_ran2.h"

namespace {

using richnull::DataSet;

// Five samples, one of size 1; two groups of two samples, so that the fifth belongs to
// none; eight species, the last one absent.
DataSet goldendata() {
  DataSet data;
  data.actsites = 5;
  data.tmpfill = {12, 3, 9, 1, 15};
  data.groups = 2;
  data.sitegroup = {2, 2};
  const char* names[] = {"Carex_nigra",         "Poa_annua",        "Luzula_campestris",   "Festuca_rubra",
                         "Agrostis_capillaris", "Trifolium_repens", "Plantago_lanceolata", "Bellis_perennis"};
  data.abund = {11, 7, 6, 5, 4, 4, 3, 0};
  data.actspp = 8;
  for (const char* n : names) data.name.push_back({n});
  for (const std::int64_t s : data.tmpfill) data.totind2 += s;
  for (const std::int64_t a : data.abund) data.totind += a;
  return data;
}

std::string datatext(const DataSet& data) {
  std::string text = "samples " + std::to_string(data.actsites) + "\n";
  for (const std::int64_t s : data.tmpfill) text += std::to_string(s) + "\n";
  text += "groups " + std::to_string(data.groups) + "\n";
  for (const std::int32_t g : data.sitegroup) text += std::to_string(g) + "\n";
  text += "species\n";
  for (std::size_t i = 0; i < data.abund.size(); ++i) {
    text += data.name[i].sppname + " " + std::to_string(data.abund[i]) + "\n";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : RICHNULL_GOLDEN;
  const DataSet data = goldendata();
  if (data.totind != data.totind2) {
    std::cerr << "golden data set: sample and species totals differ\n";
    return 1;
  }

  std::ofstream(folder + "/" + richnull::golden::data_file, std::ios::binary) << datatext(data);

  std::ofstream results(folder + "/" + richnull::golden::results_file, std::ios::binary);
  for (std::int32_t i = 1; i <= data.actsites; ++i) results << "SAMPLE_" << i << ' ';
  for (std::int32_t j = 1; j <= data.groups; ++j) results << "GROUP_" << j << ' ';
  results << '\n';

  std::int32_t first = richnull::seed_word(richnull::golden::clock);
  richnull::reference::PlainRan2 ran2;
  for (int iter = 0; iter < 10000; ++iter) {
    const richnull::RichnessRow row = richnull::reference::literal_placement(data, ran2, &first);
    for (const std::int32_t n : row.siterich) results << n << ' ';
    for (const std::int32_t n : row.grouprich) results << n << ' ';
    results << '\n';
  }
  results.close();
  if (!results) {
    std::cerr << "could not write the golden results file in " << folder << "\n";
    return 1;
  }
  return 0;
}
