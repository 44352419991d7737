/*
 * Runs one iteration of random placement in its plainest form, as the reference the program's
 * placement is compared with. It builds a pool holding each individual's species, places
 * individuals into samples by rejection until every one is placed, then counts species per sample
 * and per group from the resulting matrix.
 */
#include "reference/literal_placement.h"

#include <vector>

namespace richnull::reference {

RichnessRow literal_placement(const DataSet& data, PlainRan2& ran2, std::int32_t* idum,
                              std::vector<std::vector<std::int32_t>>* cells) {
  const std::int32_t actspp = data.actspp;
  const std::int32_t actsites = data.actsites;
  const auto totind = static_cast<std::int32_t>(data.totind);
  const auto at = [](std::int32_t i) { return static_cast<std::size_t>(i); };

  // The pool holds each species index once per individual, in species order; abundances {2, 0, 1}
  // give {0, 0, 2}.
  std::vector<std::int32_t> temp(at(totind));
  std::int32_t cursor = 0;
  for (std::int32_t i = 0; i < actspp; ++i) {
    for (std::int32_t j = 0; j < data.abund[at(i)]; ++j) temp[at(cursor++)] = i;
  }

  std::vector<std::vector<double>> spparray(at(actspp), std::vector<double>(at(actsites), 0.0));
  std::vector<std::int32_t> sitecnt(at(actsites), 0);
  RichnessRow row;
  row.siterich.assign(at(actsites), 0);
  row.grouprich.assign(at(data.groups), 0);

  // The loop ends only once all totind individuals are placed, which needs the sample sizes to add
  // up to at least totind.
  std::int32_t count = totind;
  while (count > 0) {
    // Every attempt makes both draws, individual first and sample second, even when it is
    // rejected, so the generator state depends on the number of attempts.
    const double ranind = ran2(idum) * totind;
    const auto bee = static_cast<std::int32_t>(ranind);
    const double rannum = ran2(idum) * actsites;
    const auto number = static_cast<std::int32_t>(rannum);
    const std::int32_t species = temp[at(bee)];
    // An attempt is rejected when the sample is already full or the drawn individual is already
    // placed and so marked -99.
    if (sitecnt[at(number)] < data.tmpfill[at(number)] && species != -99) {
      spparray[at(species)][at(number)] += 1;
      temp[at(bee)] = -99;
      count -= 1;
      sitecnt[at(number)] += 1;
    }
  }

  for (std::int32_t m = 0; m < actsites; ++m) {
    for (std::int32_t i = 0; i < actspp; ++i) {
      if (spparray[at(i)][at(m)] > 0) row.siterich[at(m)] += 1;
    }
  }
  // Groups take consecutive samples from sample 0 onward; samples after the last group count in no
  // group.
  std::int32_t startsite = 0;
  for (std::int32_t k = 0; k < data.groups; ++k) {
    const std::int32_t sitenumber = data.sitegroup[at(k)];
    for (std::int32_t i = 0; i < actspp; ++i) {
      std::int32_t temp2 = 0;
      for (std::int32_t m = startsite; m < startsite + sitenumber; ++m) {
        if (spparray[at(i)][at(m)] > 0) temp2 += 1;
      }
      if (temp2 > 0) row.grouprich[at(k)] += 1;
    }
    startsite += sitenumber;
  }
  // cells gets the matrix as whole counts, for the tests that check each species' and each
  // sample's totals.
  if (cells != nullptr) {
    cells->assign(at(actspp), std::vector<std::int32_t>(at(actsites), 0));
    for (std::int32_t i = 0; i < actspp; ++i) {
      for (std::int32_t m = 0; m < actsites; ++m)
        (*cells)[at(i)][at(m)] = static_cast<std::int32_t>(spparray[at(i)][at(m)]);
    }
  }
  return row;
}

}  // namespace richnull::reference
