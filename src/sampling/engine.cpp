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

void Engine::refill() {
  // Local copies, so that the four states live in registers through the loop.
  pcg64 a = streams_[0];
  pcg64 b = streams_[1];
  pcg64 c = streams_[2];
  pcg64 d = streams_[3];
  for (std::size_t at = 0; at < outputs_.size(); at += lanes) {
    outputs_[at] = a();
    outputs_[at + 1] = b();
    outputs_[at + 2] = c();
    outputs_[at + 3] = d();
  }
  streams_ = {a, b, c, d};
  next_ = 0;
}

Engine chunk_engine(std::uint64_t seed, std::uint64_t chunk) {
  const std::uint64_t a = mix(seed);
  const std::uint64_t b = mix(a ^ mix(chunk));
  const std::uint64_t c = mix(b ^ 0x5851f42d4c957f2dULL);
  const std::uint64_t d = mix(c ^ chunk);
  using Word = pcg64::state_type;
  // The first stream from the mixed seed and chunk, the others' states and stream
  // constants from its outputs.
  pcg64 first((Word{a} << 64) | Word{b}, (Word{c} << 64) | Word{d});
  std::array<pcg64, Engine::lanes> streams{first, first, first, first};
  for (std::size_t lane = 1; lane < Engine::lanes; ++lane) {
    const Word state = Word{first()} << 64 | first();
    const Word stream = Word{first()} << 64 | first();
    streams[lane] = pcg64(state, stream);
  }
  streams[0] = first;
  return Engine(streams);
}

}  // namespace richnull::sampling
