#include "batch/fastsampler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "batch/hypergeometric.h"

namespace richnull::batch {

namespace {

std::size_t index(std::int64_t i) { return static_cast<std::size_t>(i); }

// The cost model, fitted to the benchmarks of bench/batch_bench.cpp: a shuffled
// individual costs a bounded draw, a swap and two stamp checks, more once the pool
// outgrows the caches; a visited sample costs a hypergeometric draw.
constexpr double nanospershuffle = 2.5;
constexpr double nanosperuncachedshuffle = 4.5;
constexpr std::int64_t cachedindividuals = 1 << 18;
constexpr double nanospervisit = 50.0;

}  // namespace

double permutationcost(const DataSet& data) {
  const double perindividual = data.totind > cachedindividuals ? nanosperuncachedshuffle : nanospershuffle;
  return perindividual * static_cast<double>(data.totind) + 2.0 * static_cast<double>(data.actsites);
}

double sequentialcost(const DataSet& data) {
  // A species of abundance a stops, on average, after about a/(a+1) of the samples: the
  // last of a random picks of sample.
  double visits = 0;
  for (const std::int32_t a : data.abund) {
    if (a > 0) visits += static_cast<double>(data.actsites) * a / (a + 1.0);
  }
  return nanospervisit * visits + 2.0 * static_cast<double>(data.actsites);
}

Strategy choosestrategy(const DataSet& data) {
  if (data.actspp > maxpermutationspecies) return Strategy::sequential;
  return sequentialcost(data) < permutationcost(data) ? Strategy::sequential : Strategy::permutation;
}

FastSampler::FastSampler(const DataSet& data, Strategy strategy)
    : data_(data), strategy_(strategy), groupof_(index(data.actsites), -1) {
  std::int32_t site = 0;
  for (std::int32_t g = 0; g < data.groups; ++g) {
    for (std::int32_t k = 0; k < data.sitegroup[index(g)] && site < data.actsites; ++k) {
      groupof_[index(site++)] = g;
    }
  }
  if (strategy_ == Strategy::permutation) {
    if (data.actspp > maxpermutationspecies) throw std::length_error("too many species for the permutation");
    pool_.reserve(index(data.totind));
    shufflelimit_ = data.totind;
    for (std::int32_t j = data.actsites - 1; j >= 0; --j) {
      if (data.tmpfill[index(j)] > 0) {
        shufflelimit_ = data.totind - data.tmpfill[index(j)];
        break;
      }
    }
    samplestamp_.assign(index(data.actspp), 0);
    groupstamp_.assign(index(data.actspp), 0);
    restart();
  } else {
    room_.resize(index(data.actsites));
  }
}

void FastSampler::restart() {
  if (strategy_ != Strategy::permutation) return;
  pool_.clear();
  for (std::int32_t s = 0; s < data_.actspp; ++s) {
    pool_.insert(pool_.end(), index(data_.abund[index(s)]), static_cast<std::uint16_t>(s));
  }
}

std::uint32_t FastSampler::nextstamp() {
  if (++stamp_ == 0) {
    // After 2^32 - 1 stamps: clear once and start again, so that no old stamp matches.
    std::fill(samplestamp_.begin(), samplestamp_.end(), 0);
    std::fill(groupstamp_.begin(), groupstamp_.end(), 0);
    stamp_ = 1;
  }
  return stamp_;
}

void FastSampler::place(Engine& engine, RichnessRow& row, std::vector<std::int32_t>* table) {
  row.siterich.assign(index(data_.actsites), 0);
  row.grouprich.assign(index(data_.groups), 0);
  if (table != nullptr) table->assign(index(data_.actspp) * index(data_.actsites), 0);
  if (strategy_ == Strategy::permutation) {
    placebypermutation(engine, row, table);
  } else {
    placesequentially(engine, row, table);
  }
}

void FastSampler::placebypermutation(Engine& engine, RichnessRow& row, std::vector<std::int32_t>* table) {
  const auto total = static_cast<std::int64_t>(pool_.size());
  HalfDraws draws(engine);
  std::int64_t slot = 0;
  std::int32_t currentgroup = -1;
  std::uint32_t groupmark = 0;
  for (std::int32_t j = 0; j < data_.actsites; ++j) {
    const std::int64_t end = slot + data_.tmpfill[index(j)];
    // The individuals still unshuffled when the last non-empty sample is reached are
    // the ones it gets, in whatever order: no draw is needed there.
    const std::int64_t shuffleend = std::min(end, shufflelimit_);
    for (std::int64_t i = slot; i < shuffleend; ++i) {
      const std::int64_t k = i + draws.below(static_cast<std::uint64_t>(total - i));
      std::swap(pool_[index(i)], pool_[index(k)]);
    }
    // Samples outside every group count their group marks on a fresh stamp, into
    // nothing.
    const std::int32_t g = groupof_[index(j)];
    if (g < 0 || g != currentgroup) {
      currentgroup = g;
      groupmark = nextstamp();
    }
    const std::uint32_t samplemark = nextstamp();
    // Counted without branches: whether a species is new to the sample is a coin toss
    // that no branch predictor guesses.
    std::int32_t newtosample = 0;
    std::int32_t newtogroup = 0;
    for (std::int64_t i = slot; i < end; ++i) {
      const std::size_t species = pool_[index(i)];
      newtosample += samplestamp_[species] != samplemark;
      samplestamp_[species] = samplemark;
      newtogroup += groupstamp_[species] != groupmark;
      groupstamp_[species] = groupmark;
    }
    row.siterich[index(j)] = newtosample;
    if (g >= 0) row.grouprich[index(g)] += newtogroup;
    if (table != nullptr) {
      for (std::int64_t i = slot; i < end; ++i)
        ++(*table)[std::size_t{pool_[index(i)]} * index(data_.actsites) + index(j)];
    }
    slot = end;
  }
}

void FastSampler::placesequentially(Engine& engine, RichnessRow& row, std::vector<std::int32_t>* table) {
  std::int64_t roomleft = 0;
  for (std::int32_t j = 0; j < data_.actsites; ++j) {
    room_[index(j)] = data_.tmpfill[index(j)];
    roomleft += data_.tmpfill[index(j)];
  }
  for (std::int32_t s = 0; s < data_.actspp; ++s) {
    std::int64_t left = data_.abund[index(s)];
    if (left == 0) continue;
    // The room in the samples not yet visited for this species.
    std::int64_t roomahead = roomleft;
    roomleft -= left;
    std::int32_t lastgroup = -1;
    for (std::int32_t j = 0; j < data_.actsites && left > 0; ++j) {
      const std::int64_t room = room_[index(j)];
      if (room == 0) continue;
      roomahead -= room;
      // The species' remaining individuals among the room here and ahead: how many land
      // here is hypergeometric. With no room ahead, all of them do.
      const std::int64_t here = roomahead == 0 ? left : hypergeometric(engine, room, roomahead, left);
      if (here == 0) continue;
      room_[index(j)] = room - here;
      left -= here;
      ++row.siterich[index(j)];
      const std::int32_t g = groupof_[index(j)];
      if (g >= 0 && g != lastgroup) {
        lastgroup = g;
        ++row.grouprich[index(g)];
      }
      if (table != nullptr) {
        (*table)[index(s) * index(data_.actsites) + index(j)] = static_cast<std::int32_t>(here);
      }
    }
  }
}

}  // namespace richnull::batch
