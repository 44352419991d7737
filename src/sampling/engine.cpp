#include "sampling/engine.h"

namespace richnull::sampling {

namespace {

// The finaliser of the SplitMix64 generator: a bijection of 64-bit words in which every
// input bit changes every output bit with probability close to one half.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

Engine chunk_engine(std::uint64_t seed, std::uint64_t chunk) {
  const std::uint64_t a = mix(seed);
  const std::uint64_t b = mix(a ^ mix(chunk));
  const std::uint64_t c = mix(b ^ 0x5851f42d4c957f2dULL);
  const std::uint64_t d = mix(c ^ chunk);
  using Word = Engine::state_type;
  return Engine((Word{a} << 64) | Word{b}, (Word{c} << 64) | Word{d});
}

}  // namespace richnull::sampling
