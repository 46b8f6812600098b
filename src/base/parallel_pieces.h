#pragma once
// Work over many items shared among the processor's cores: the items are taken a piece at a time, so a
// core slowed by other work takes fewer pieces.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace yanzhou {

// How many threads work over `pieces` pieces: one per core, at most `max_threads`, never more than pieces.
inline std::size_t threads_for(std::size_t pieces, std::size_t max_threads) {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::max<std::size_t>(1, std::min({pieces, cores, max_threads}));
}

// Calls `work(begin, end)` for the consecutive pieces of [0, count), `piece` items each (the last may be
// shorter), on the calling thread and up to max_threads - 1 more; returns when every piece is done. Pieces
// of different calls never overlap, so `work` may write what belongs to its items without a lock.
template <class Work>
void for_each_piece(std::size_t count, std::size_t piece, Work&& work, std::size_t max_threads = 8) {
  piece = std::max<std::size_t>(piece, 1);
  const std::size_t pieces = (count + piece - 1) / piece;
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t p; (p = next.fetch_add(1, std::memory_order_relaxed)) < pieces;)
      work(p * piece, std::min(count, (p + 1) * piece));
  };
  std::vector<std::thread> helpers;
  try {
    for (std::size_t t = 1; t < threads_for(pieces, max_threads); ++t) helpers.emplace_back(run);
  } catch (const std::system_error&) {  // no more threads: the pieces left are worked through here
  }
  run();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace yanzhou
