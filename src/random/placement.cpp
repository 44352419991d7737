#include "random/placement.h"

#include <algorithm>
#include <stdexcept>

#include "dialogue/reader.h"

namespace richnull {

namespace {

std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }

}  // namespace

void Placement::PresenceBits::resize(std::size_t rows, std::size_t columns) {
  columns_ = columns;
  words_.assign((rows * columns + 63) / 64, 0);
  touched_.clear();
  touched_.reserve(words_.size());
}

void Placement::PresenceBits::clear() {
  for (const std::uint32_t w : touched_) words_[w] = 0;
  touched_.clear();
}

Placement::Placement(const DataSet& data) : data_(data) {
  // With other totals the rejection loop could never end.
  if (data.totind != data.totind2 || data.totind > maxindividuals) {
    throw std::invalid_argument("placement needs equal totals of at most 8333333 individuals");
  }
  std::int32_t end = 0;
  speciesend_.reserve(at(data.actspp));
  for (const std::int32_t a : data.abund) speciesend_.push_back(end += a);

  groupof_.assign(at(data.actsites), -1);
  std::int32_t site = 0;
  for (std::int32_t g = 0; g < data.groups; ++g) {
    for (std::int32_t k = 0; k < data.sitegroup[at(g)]; ++k) groupof_[at(site++)] = g;
  }

  placed_.assign((at(static_cast<std::int32_t>(data.totind)) + 63) / 64, 0);
  insample_.resize(at(data.actspp), at(data.actsites));
  ingroup_.resize(at(data.actspp), at(data.groups));
}

std::int32_t Placement::speciesof(std::int32_t individual) const {
  // The pool holds the species one block after the other, in file order.
  const auto it = std::upper_bound(speciesend_.begin(), speciesend_.end(), individual);
  return static_cast<std::int32_t>(it - speciesend_.begin());
}

void Placement::record(std::int32_t individual, std::int32_t sample, RichnessRow& row,
                       const PlacementObserver* observer) {
  const std::int32_t species = speciesof(individual);
  if (observer) (*observer)(species, sample);
  if (insample_.set(at(species), at(sample))) ++row.siterich[at(sample)];
  const std::int32_t group = groupof_[at(sample)];
  if (group >= 0 && ingroup_.set(at(species), at(group))) ++row.grouprich[at(group)];
}

void Placement::place(Ran2& ran2, std::int32_t* idum, RichnessRow& row, const PlacementObserver* observer) {
  row.siterich.assign(at(data_.actsites), 0);
  row.grouprich.assign(at(data_.groups), 0);
  room_ = data_.tmpfill;
  std::fill(placed_.begin(), placed_.end(), 0);
  insample_.clear();
  ingroup_.clear();

  const auto totind = static_cast<std::int32_t>(data_.totind);
  const double pool = totind;
  const double sites = data_.actsites;
  std::int32_t* const room = room_.data();
  std::uint64_t* const placed = placed_.data();

  // The generator runs on local copies, so that its state stays in registers.
  Ran2 gen = ran2;
  std::int32_t word = *idum;
  std::int32_t count = totind;
  while (count > 0) {
    const auto bee = static_cast<std::int32_t>(gen(&word) * pool);
    const auto number = static_cast<std::int32_t>(gen(&word) * sites);
    // Both tests are evaluated on every attempt and combined without a branch: late in
    // an iteration whether the drawn sample has room is close to a coin toss, while an
    // acceptance is rare and so predictable.
    std::uint64_t& bits = placed[at(bee) >> 6];
    const std::uint64_t unplaced = ~bits >> (at(bee) & 63) & 1;
    const std::uint64_t hasroom = room[number] > 0;
    if (hasroom & unplaced) {
      bits |= std::uint64_t{1} << (at(bee) & 63);
      --room[number];
      --count;
      record(bee, number, row, observer);
    }
  }
  ran2 = gen;
  *idum = word;
}

}  // namespace richnull
