#include "random/placement.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "data/limits.h"
#include "data/sample_groups.h"

namespace richnull {

namespace {

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

}  // namespace

void Placement::PresenceBits::resize(std::size_t rows, std::size_t columns) {
  columns_ = columns;
  words_.assign((rows * columns + 63) / 64, 0);
  // One slot more than words: a set always writes the next slot, and counts it only when
  // the word was new.
  touched_.assign(words_.size() + 1, 0);
  touched_count_ = 0;
}

void Placement::PresenceBits::clear() {
  for (std::size_t i = 0; i < touched_count_; ++i) words_[touched_[i]] = 0;
  touched_count_ = 0;
}

Placement::Placement(const DataSet& data) : data_(data) {
  // With other totals the rejection loop could never end.
  if (data.totind != data.totind2 || data.totind > interactive_limits.individuals) {
    throw std::invalid_argument("placement needs equal totals of at most " +
                                std::to_string(interactive_limits.individuals) + " individuals");
  }
  // The interactive reader takes at most 6000 species, so 16 bits name each.
  if (data.actspp > max_indexed_species) {
    throw std::invalid_argument("placement takes at most " + std::to_string(max_indexed_species) + " species");
  }
  // The pool holds the species one block after the other, in file order.
  species_of_.reserve(static_cast<std::size_t>(data.totind));
  for (std::size_t species = 0; species < data.abund.size(); ++species) {
    species_of_.insert(species_of_.end(), at(data.abund[species]), static_cast<std::uint16_t>(species));
  }

  // A sample outside every group counts towards one more group, which is never shown.
  group_of_.reserve(at(data.actsites));
  for (const std::int32_t group : sample_groups(data)) group_of_.push_back(at(group == no_group ? data.groups : group));

  unplaced_.assign((at(static_cast<std::int32_t>(data.totind)) + 63) / 64, 0);
  open_.assign(at(data.actsites), 0);
  room_.assign(at(data.actsites), 0);
  in_sample_.resize(at(data.actspp), at(data.actsites));
  in_group_.resize(at(data.actspp), at(data.groups) + 1);
  group_rich_.assign(at(data.groups) + 1, 0);
}

void Placement::record(std::size_t individual, std::size_t sample, RichnessRow& row) {
  const std::size_t species = species_of_[individual];
  row.siterich[sample] += in_sample_.set(species, sample);
  const std::size_t group = group_of_[sample];
  group_rich_[group] += in_group_.set(species, group);
}

void Placement::place(Ran2& ran2, std::int32_t* idum, RichnessRow& row) {
  row.siterich.assign(at(data_.actsites), 0);
  std::fill(group_rich_.begin(), group_rich_.end(), 0);
  // Every size is at most the number of individuals, which fits 32 bits.
  std::transform(data_.tmpfill.begin(), data_.tmpfill.end(), room_.begin(),
                 [](std::int64_t size) { return static_cast<std::int32_t>(size); });
  for (std::size_t i = 0; i < room_.size(); ++i) open_[i] = room_[i] > 0 ? ~std::uint64_t{0} : 0;
  std::fill(unplaced_.begin(), unplaced_.end(), ~std::uint64_t{0});
  in_sample_.clear();
  in_group_.clear();

  if (data_.totind > 0) draw_all(ran2, idum, row);
  row.grouprich.assign(group_rich_.begin(), group_rich_.end() - 1);
}

void Placement::draw_all(Ran2& ran2, std::int32_t* idum, RichnessRow& row) {
  // Everything the loop needs is a local of the body, so that it stays in registers.
  ran2.draw(idum, [this, &row](auto& next) {
    const auto pool = static_cast<double>(data_.totind);
    const double sites = data_.actsites;
    const std::uint64_t* const open = open_.data();
    std::uint64_t* const unplaced = unplaced_.data();
    for (std::int64_t left = data_.totind; left > 0; --left) {
      // Attempts until one is accepted: the drawn sample has room and the drawn individual
      // is still in the pool. Both tests are one AND of the individual's bit word with the
      // sample's mask, without a branch: late in an iteration whether the drawn sample has
      // room is close to a coin toss, while an acceptance is rare and so predictable. The
      // attempt loop makes no call, so that all it needs stays in registers.
      std::size_t bee = 0;
      std::size_t number = 0;
      do {
        // Both products are below 2^31, so the 64-bit truncation is the 32-bit one.
        bee = static_cast<std::size_t>(static_cast<std::int64_t>(next() * pool));
        number = static_cast<std::size_t>(static_cast<std::int64_t>(next() * sites));
      } while (((unplaced[bee >> 6] & open[number]) >> (bee & 63) & 1) == 0);
      unplaced[bee >> 6] &= ~(std::uint64_t{1} << (bee & 63));
      // The mask is all ones while room is left, without a branch on it.
      open_[number] = 0 - static_cast<std::uint64_t>(--room_[number] > 0);
      record(bee, number, row);
    }
  });
}

}  // namespace richnull
