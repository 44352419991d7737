#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <pcg_random.hpp>
#include <span>

namespace richnull::sampling {

// The fast method's generator: four pcg64 streams (128-bit state, 64-bit outputs, a period
// far beyond any run) drawn in turn, one output of each per round. The four states
// advance in one small loop that fills a buffer of outputs, so that each stays in
// registers whatever is inlined around the draws and the four serial multiply chains run
// side by side: one stream's chain, not the draws, was what limited a placement. The
// outputs are fully determined by the four streams.
class Engine {
 public:
  using result_type = std::uint64_t;
  static constexpr std::size_t lanes = 4;

  explicit Engine(const std::array<pcg64, lanes>& streams) : streams_(streams) {}

  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return ~result_type{0}; }

  result_type operator()() {
    if (next_ == outputs_.size()) refill();
    return outputs_[next_++];
  }

 private:
  friend class OutputReader;
  void refill();

  std::array<pcg64, lanes> streams_;
  std::array<std::uint64_t, 64 * lanes> outputs_{};
  std::size_t next_ = outputs_.size();
};

// An engine's outputs read in place, for hot loops: the place in the buffer is held in
// local pointers, so that it stays in registers whatever the loop's stores may alias (a
// byte store may alias anything, the engine's own counter too), and it is handed back
// when the reader goes. The engine is not drawn from otherwise while a reader lives.
class OutputReader {
 public:
  explicit OutputReader(Engine& engine) : engine_(engine) { start(); }
  ~OutputReader() { engine_.next_ = static_cast<std::size_t>(at_ - engine_.outputs_.data()); }
  OutputReader(const OutputReader&) = delete;
  OutputReader& operator=(const OutputReader&) = delete;
  OutputReader(OutputReader&&) = delete;
  OutputReader& operator=(OutputReader&&) = delete;

  std::uint64_t operator()() {
    if (at_ == end_) {
      engine_.next_ = engine_.outputs_.size();
      start();
    }
    return *at_++;
  }

  // The outputs not yet taken that the buffer holds (refilled first when it holds none),
  // for a caller that reads several in place; skip(count) takes the first count of them.
  std::span<const std::uint64_t> ahead() {
    if (at_ == end_) {
      engine_.next_ = engine_.outputs_.size();
      start();
    }
    return {at_, end_};
  }
  void skip(std::size_t count) { at_ += count; }

 private:
  void start() {
    if (engine_.next_ == engine_.outputs_.size()) engine_.refill();
    at_ = engine_.outputs_.data() + engine_.next_;
    end_ = engine_.outputs_.data() + engine_.outputs_.size();
  }

  Engine& engine_;
  const std::uint64_t* at_ = nullptr;
  const std::uint64_t* end_ = nullptr;
};

// The generator of one chunk of iterations, derived from the run's seed and the chunk's
// index alone, so that a chunk draws the same numbers whichever thread runs it and
// whenever. Seed and index go through a strong 64-bit mixer, so that neighbouring seeds
// and neighbouring chunks start far apart in state and on distinct streams.
Engine chunk_engine(std::uint64_t seed, std::uint64_t chunk);

// A uniform integer in [0, n), n from 1 to 2^32, from uniform 32-bit words: the
// multiply-and-shift map of a word, without bias because the few words that would
// favour some results are thrown away.
template <typename WordSource>
std::uint32_t map_below(std::uint64_t n, WordSource&& word) {
  std::uint64_t m = static_cast<std::uint64_t>(word()) * n;
  auto low = static_cast<std::uint32_t>(m);
  if (low < n) {
    // 2^32 mod n: the number of low values that must be rejected.
    const auto threshold = static_cast<std::uint32_t>((std::uint64_t{1} << 32) % n);
    while (low < threshold) {
      m = static_cast<std::uint64_t>(word()) * n;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<std::uint32_t>(m >> 32);
}

// A uniform integer in [0, n), n from 1 to 2^32, from the high half of one output.
inline std::uint32_t uniform_below(Engine& engine, std::uint64_t n) {
  return map_below(n, [&engine] { return static_cast<std::uint32_t>(engine() >> 32); });
}

// A uniform integer in [0, n), n from 1 to 2^64 - 1, from whole outputs: the same map
// with 128-bit products, for the counts of data sets beyond 32 bits.
inline std::uint64_t uniform_below_64(Engine& engine, std::uint64_t n) {
  using Wide = pcg64::state_type;  // 128 bits
  Wide m = Wide{engine()} * n;
  auto low = static_cast<std::uint64_t>(m);
  if (low < n) {
    // 2^64 mod n: the number of low values that must be rejected.
    const std::uint64_t threshold = (0 - n) % n;
    while (low < threshold) {
      m = Wide{engine()} * n;
      low = static_cast<std::uint64_t>(m);
    }
  }
  return static_cast<std::uint64_t>(m >> 64);
}

// The pieces of uniform_below_each, below.
namespace batched {

using Wide = pcg64::state_type;  // 128 bits
using Digits = std::array<std::uint64_t, 4>;

// Whether the low word that a product's digits leave is kept: always when it is at least
// the product, else when it is at least 2^64 mod product.
inline bool keeps(std::uint64_t low, std::uint64_t product) { return low >= product || low >= (0 - product) % product; }

// How many ranges from n down fit one output: their product stays below 2^64.
inline std::size_t per_output(std::uint64_t n) {
  if (n <= (std::uint64_t{1} << 16)) return 4;
  if (n <= (std::uint64_t{1} << 21)) return 3;
  if (n <= (std::uint64_t{1} << 32)) return 2;
  return 1;
}

// The digits below n, n - 1, n - 2 and n - 3 of one kept output of words, written out so
// that they stay in registers. bound is at least n (n - 1) (n - 2) (n - 3), so that a
// low word at least bound is kept at once (a caller may give the product of a larger n,
// for a whole run of draws); the product itself is formed only below it. Always inlined:
// a call would take the address of a reader, and its place would leave the registers.
template <class Words>
[[gnu::always_inline]] inline Digits four_below(Words& words, std::uint64_t n, std::uint64_t bound) {
  for (;;) {
    Digits d{};
    Wide m = Wide{words()} * n;
    d[0] = static_cast<std::uint64_t>(m >> 64);
    m = Wide{static_cast<std::uint64_t>(m)} * (n - 1);
    d[1] = static_cast<std::uint64_t>(m >> 64);
    m = Wide{static_cast<std::uint64_t>(m)} * (n - 2);
    d[2] = static_cast<std::uint64_t>(m >> 64);
    m = Wide{static_cast<std::uint64_t>(m)} * (n - 3);
    d[3] = static_cast<std::uint64_t>(m >> 64);
    const auto low = static_cast<std::uint64_t>(m);
    if (low >= bound || keeps(low, n * (n - 1) * (n - 2) * (n - 3))) return d;
  }
}

// The same with the product of n itself as the bound.
template <class Words>
Digits four_below(Words& words, std::uint64_t n) {
  return four_below(words, n, n * (n - 1) * (n - 2) * (n - 3));
}

// The digits below n ... n - group + 1 of one kept output, group at most per_output(n).
template <class Words>
[[gnu::always_inline]] inline Digits some_below(Words& words, std::uint64_t n, std::size_t group) {
  std::uint64_t product = n;
  for (std::size_t u = 1; u < group; ++u) product *= n - u;
  for (;;) {
    Digits d{};
    std::uint64_t rest = words();
    for (std::size_t u = 0; u < group; ++u) {
      const Wide m = Wide{rest} * (n - u);
      d[u] = static_cast<std::uint64_t>(m >> 64);
      rest = static_cast<std::uint64_t>(m);
    }
    if (keeps(rest, product)) return d;
  }
}

}  // namespace batched

// Uniform integers in [0, n_t), n_t = first_n - t for t = 0 ... count - 1 (first_n at
// most 2^64 - 1, count at most first_n), handed in order to take(t, value): the bounded
// draws of a shuffle, several from each output of words (an Engine or an OutputReader).
// A group of draws whose ranges multiply to at most 2^64 is one draw of the product by
// the multiply-and-shift map, its digits read one range after the other (Brackett-Rozinsky
// and Lemire, "Batched ranged random integer generation", 2024): the product's 128 bits
// give the first digit in the high word and carry the rest in the low word, and the low
// word left at the end is that of the whole product, which decides the rare rejection as
// for one range. Each group takes as many draws as per_output allows from its first range
// (up to 2^16 four to an output, up to 2^21 three, up to 2^32 two), fewer at the end.
template <class Words, class Take>
void uniform_below_each(Words& words, std::uint64_t first_n, std::size_t count, Take&& take) {
  std::size_t t = 0;
  for (; t + 4 <= count && batched::per_output(first_n - t) == 4; t += 4) {
    const batched::Digits d = batched::four_below(words, first_n - t);
    for (std::size_t u = 0; u < 4; ++u) take(t + u, d[u]);
  }
  while (t < count) {
    const std::size_t group = std::min(batched::per_output(first_n - t), count - t);
    const batched::Digits d = batched::some_below(words, first_n - t, group);
    for (std::size_t u = 0; u < group; ++u) take(t + u, d[u]);
    t += group;
  }
}

// A uniform double in [0, 1) with 53 random bits.
inline double uniform_double(Engine& engine) { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }

}  // namespace richnull::sampling
