#pragma once

#include <cstdint>
#include <pcg_random.hpp>

namespace richnull::sampling {

// The fast method's generator: 128-bit state, 64-bit outputs, and a period far beyond
// any run.
using Engine = pcg64;

// The generator of one chunk of iterations, derived from the run's seed and the chunk's
// index alone, so that a chunk draws the same numbers whichever thread runs it and
// whenever. Seed and index go through a strong 64-bit mixer, so that neighbouring seeds
// and neighbouring chunks start far apart in state and on distinct streams.
Engine chunk_engine(std::uint64_t seed, std::uint64_t chunk);

// A copy of an engine in a local variable, stored back into the engine it came from when
// it goes out of scope. Every hot loop draws from one: the generator's state then lives
// in registers through the loop whatever is inlined around it. Drawing from the engine
// itself, a loop that the compiler cannot prove free of stores into it (an inlined caller
// with stores to other tables) has the 128-bit state stored as two 8-byte words and
// reloaded as one 16-byte word on every output, which store forwarding cannot serve: the
// generator's serial chain then waits several nanoseconds per output.
class LocalEngine {
 public:
  explicit LocalEngine(Engine& home) : home_(home), engine_(home) {}
  ~LocalEngine() { home_ = engine_; }
  LocalEngine(const LocalEngine&) = delete;
  LocalEngine& operator=(const LocalEngine&) = delete;
  LocalEngine(LocalEngine&&) = delete;
  LocalEngine& operator=(LocalEngine&&) = delete;

  Engine& operator*() { return engine_; }

 private:
  Engine& home_;
  Engine engine_;
};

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
  using Wide = Engine::state_type;  // 128 bits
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

// Uniform integers in [0, n) as uniform_below gives them, two from each 64-bit output:
// the shuffle's bounded draws cost half the generator calls. Draws from a local copy of
// the engine, stored back when the draws end.
class HalfDraws {
 public:
  explicit HalfDraws(Engine& engine) : engine_(engine) {}

  std::uint32_t below(std::uint64_t n) {
    return map_below(n, [this] { return next(); });
  }

 private:
  std::uint32_t next() {
    if (have_spare_) {
      have_spare_ = false;
      return static_cast<std::uint32_t>(spare_);
    }
    spare_ = (*engine_)();
    have_spare_ = true;
    return static_cast<std::uint32_t>(spare_ >> 32);
  }

  LocalEngine engine_;
  std::uint64_t spare_ = 0;
  bool have_spare_ = false;
};

// A uniform double in [0, 1) with 53 random bits.
inline double uniform_double(Engine& engine) { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }

}  // namespace richnull::sampling
