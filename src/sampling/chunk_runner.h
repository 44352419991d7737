#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace richnull::sampling {

// Iterations per chunk. Part of what a seed means: the chunk boundaries decide which
// generator draws each iteration, so changing this changes every fast results file.
inline constexpr std::int64_t chunk_iterations = 64;

// Makes the text of one chunk: worker is the calling thread's number (0 ... threads - 1),
// for per-thread working tables; the text is appended to out.
using ChunkMaker = std::function<void(int worker, std::int64_t chunk, std::string& out)>;
// Takes the finished chunks in order on the calling thread; false stops the run.
using ChunkTaker = std::function<bool(std::int64_t chunk, const std::string& text)>;

// Makes chunks 0 ... chunks - 1 on `threads` worker threads and hands them to take in
// chunk order, with a bounded number of chunks in flight, each text reserved at
// text_bytes. started (if set) runs on the calling thread once every worker has started,
// before the first take. Returns false when take stopped the run; rethrows on the
// calling thread anything a worker, started or take threw, and throws RunError when a
// worker thread cannot be started.
bool run_chunks(std::int64_t chunks, int threads, std::size_t text_bytes, const ChunkMaker& make,
                const std::function<void()>& started, const ChunkTaker& take);

}  // namespace richnull::sampling
