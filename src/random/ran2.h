#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace richnull {

namespace ran2_detail {
// 16807^n mod (2^31 - 1): the multiplier that advances the state word n steps at once.
constexpr std::uint32_t power(int n) {
  std::uint64_t p = 1;
  for (int i = 0; i < n; ++i) p = p * 16807 % 2147483647;
  return static_cast<std::uint32_t>(p);
}
}  // namespace ran2_detail

// The minimal standard congruential generator (multiplier 16807, modulus 2^31 - 1) with
// its output order shuffled through a 32-entry table. The caller owns the state word and
// passes it on every call; the table and the last value handed out (iy) live here, so one
// Ran2 object serves a whole run.
//
// Hot loops draw through draw(), which keeps the moving parts in locals: the states four
// calls ahead, so that the congruential step is off the critical path, and the table as
// links from each slot to the slot its value chooses next, so that one deviate costs one
// dependent load. One call costs more through operator(), which goes through draw().
class Ran2 {
 public:
  static constexpr int ntab = 32;
  static constexpr std::int32_t modulus = 2147483647;
  static constexpr std::int32_t ndiv = 1 + (modulus - 1) / ntab;  // 67108864 = 2^26
  static constexpr double am = 1.0 / modulus;                     // 4.656612875245797e-10
  static constexpr double rnmx = 1.0 - 1.2e-7;                    // 0.99999988

  Ran2() {
    for (std::size_t j = 0; j < ntab; ++j) cells_[j].next = cells_.data();
  }
  // The links point into the object itself, so a copy points them into its own table.
  Ran2(const Ran2& other) { *this = other; }
  Ran2(Ran2&& other) noexcept { *this = other; }
  Ran2& operator=(Ran2&& other) noexcept { return *this = other; }
  Ran2& operator=(const Ran2& other) {
    if (this == &other) return *this;
    for (std::size_t j = 0; j < ntab; ++j) {
      cells_[j].next = &cells_[other.slot_of(other.cells_[j].next)];
      cells_[ntab + j].value = other.cells_[ntab + j].value;
    }
    chosen_ = &cells_[other.slot_of(other.chosen_)];
    iy_ = other.iy_;
    zero_entry_ = other.zero_entry_;
    return *this;
  }
  ~Ran2() = default;

  // Advances *idum and returns a deviate in [am, rnmx] (0 only in the degenerate case
  // of the state word -2147483647).
  double operator()(std::int32_t* idum) {
    double value = 0;
    draw(idum, [&value](const auto& next) { value = next(); });
    return value;
  }

  // Runs body(next), where each next() gives the deviate that a call of operator() with
  // idum would give at that point. *idum, iy and the table are brought up to date when
  // body returns; body must not touch them before.
  template <class Body>
  void draw(std::int32_t* idum, Body&& body) {
    if (zero_entry_) [[unlikely]] {
      drawing<true>(idum, body);
    } else {
      drawing<false>(idum, body);
    }
  }

  // One congruential step, x -> 16807 x mod (2^31 - 1), for x in 0 ... 2^31 - 1.
  static std::int32_t step(std::int32_t x) {
    return static_cast<std::int32_t>(multiply(static_cast<std::uint32_t>(x), multiplier));
  }

  // The deviate for a table value: the product with am rounded once, then clamped to
  // rnmx (written as a minimum, which is one instruction).
  static double deviate(std::int32_t table_value) {
    const double r = am * table_value;
    return r < rnmx ? r : rnmx;
  }

  std::int32_t iy() const { return iy_; }
  std::array<std::int32_t, ntab> iv() const {
    std::array<std::int32_t, ntab> table{};
    for (std::size_t j = 0; j < ntab; ++j) table[j] = cells_[ntab + j].value;
    return table;
  }

 private:
  static constexpr std::uint32_t multiplier = 16807;
  static constexpr int lag = 4;
  static constexpr std::uint32_t multiplier_lag = ran2_detail::power(lag);  // 16807^4 mod (2^31 - 1)

  // a x mod (2^31 - 1) for a and x below 2^31. The product has at most 62 bits; adding
  // the bits above bit 31 to the bits below is the reduction modulo a Mersenne prime and
  // leaves less than twice the modulus, so one subtraction completes it. For a = 16807
  // this is exactly what the 32-bit factorised form computes.
  static std::uint64_t multiply(std::uint64_t x, std::uint32_t a) {
    const std::uint64_t p = a * x;
    std::uint64_t r = (p & 0x7fffffffULL) + (p >> 31);
    if (r >= 0x7fffffffULL) r -= 0x7fffffffULL;
    return r;
  }

  // The states of the next lag calls from state x, each straight from x so that they
  // are computed side by side.
  static std::array<std::uint64_t, lag> lookahead(std::uint64_t x) {
    static_assert(lag == 4, "lookahead() and the rotation in drawing() hold four states");
    using ran2_detail::power;
    return {multiply(x, power(1)), multiply(x, power(2)), multiply(x, power(3)), multiply(x, power(4))};
  }

  // Slot j of the table is two cells: cells_[j] links to the cell of the slot that its
  // value chooses next, and cells_[ntab + j] holds the value. With the value a fixed
  // distance from its link, one pointer leads to both; with the two in separate cache
  // lines, loading a value does not wait on the store to the link beside it.
  struct Cell {
    Cell* next = nullptr;
    std::int32_t value = 0;
  };

  // A call seeds the table when the state word is not positive or when the value handed
  // out last was 0. The value is 0 only after a seeding from -2147483647 or after the state
  // word 2147483647, and both make the state 0 too, so checking the state suffices, except
  // while a 0 that the state word 2147483647 left in the table may still be handed out.
  template <bool check_value, class Body>
  void drawing(std::int32_t* idum, Body& body) {
    // Inside the loop the state stays in 0 ... 2^31 - 1, and 0 stands for "seed first".
    const std::int32_t given = *idum;
    bool seeding = given <= 0 || iy_ == 0;
    std::uint64_t state = seeding ? 0 : static_cast<std::uint32_t>(given);
    std::int32_t last = iy_;  // the value handed out last
    Cell* chosen = chosen_;
    std::array<std::uint64_t, lag> ahead = lookahead(state);
    auto next = [&]() -> double {
      if (state == 0 || (check_value && last == 0)) [[unlikely]] {
        state = static_cast<std::uint32_t>(initialise(seeding ? given : 0));
        seeding = false;
        last = iy_;
        chosen = chosen_;
        ahead = lookahead(state);
      }
      state = ahead[0];
      ahead = {ahead[1], ahead[2], ahead[3], multiply(state, multiplier_lag)};
      // Hands out the table entry chosen by the last value and puts the new state there.
      Cell* const cell = chosen;
      last = cell[ntab].value;
      chosen = cell->next;
      cell[ntab].value = static_cast<std::int32_t>(state);
      cell->next = &cells_[state / static_cast<std::uint32_t>(ndiv)];
      return deviate(last);
    };
    body(next);
    *idum = seeding ? given : static_cast<std::int32_t>(state);
    iy_ = last;
    chosen_ = chosen;
    // Without the value check, a 0 can only have been stored by the last call.
    if (check_value || state == 0) {
      zero_entry_ = false;
      for (std::size_t j = 0; j < ntab; ++j) zero_entry_ = zero_entry_ || cells_[ntab + j].value == 0;
    }
  }

  std::size_t slot_of(const Cell* link) const { return static_cast<std::size_t>(link - cells_.data()); }

  // Seeds the table from the state word and returns the new state word. Out of line: it
  // runs once per seeding, and inlined into every hot loop it would only crowd the loop.
  [[gnu::noinline]] std::int32_t initialise(std::int32_t word) {
    // Negation in 32-bit arithmetic: -(-2147483648) does not fit and wraps to itself.
    const auto negated = static_cast<std::int32_t>(0U - static_cast<std::uint32_t>(word));
    word = negated < 1 ? 1 : negated;
    // Eight warm-up steps are discarded, then the table is filled from its top slot down.
    for (int j = ntab + 7; j >= 0; --j) {
      word = step(word);
      if (j < ntab) cells_[ntab + static_cast<std::size_t>(j)].value = word;
    }
    for (std::size_t j = 0; j < ntab; ++j) cells_[j].next = &cells_[link_of(cells_[ntab + j].value)];
    iy_ = cells_[ntab].value;
    chosen_ = &cells_[link_of(iy_)];
    return word;
  }

  static std::size_t link_of(std::int32_t value) {
    // Table values are never negative, so the division by 2^26 is a shift.
    return static_cast<std::uint32_t>(value) / static_cast<std::uint32_t>(ndiv);
  }

  // The 64 cells fill 16 cache lines of their own.
  alignas(64) std::array<Cell, std::size_t{2} * ntab> cells_;
  Cell* chosen_ = cells_.data();
  std::int32_t iy_ = 0;
  // Whether the table may hold a 0 that a call can hand out. A fresh table is all 0s, but
  // its first call seeds it anyway.
  bool zero_entry_ = false;
};

}  // namespace richnull
