#pragma once
// Which stretches of an order file parsed side by side count (offline/order_parser.h): each later stretch
// begins at a guessed order start, and counts only when the one pass from the file's beginning reaches it.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace yanzhou {

// Which later stretches lie on the file's one pass, shared by the threads parsing them. The stretch from
// the beginning lies on it, and so does each start a stretch on it ends at. A stretch on it that passes a
// later start shows that start a wrong guess: it is dropped, and the stretch parsed from there stops and
// lets go of its orders. A stretch not yet known to lie on it waits where it passes a start until it is
// known: so each later stretch parses at most up to the next start before it is known to count, and a
// file whose every cut lands on a false start costs one pass and a stretch's orders at most per thread.
class StretchChain {
 public:
  static constexpr std::size_t kFirst = SIZE_MAX;  // the stretch from the file's beginning

  explicit StretchChain(std::size_t starts);
  // `stretch` (kFirst, or the index of its start) passed later start `start` (and waited, when it is not
  // yet known to lie on the pass), or ended at it.
  void passed(std::size_t stretch, std::size_t start);
  void ended(std::size_t stretch, std::size_t start);
  bool dropped(std::size_t start) const { return dropped_[start].load(std::memory_order_relaxed); }
  bool on_chain(std::size_t start) const;
  // Waits until a later stretch is known to be on the pass or dropped (or until no one waits).
  void await(std::size_t stretch);
  // No stretch waits from now on: some stretch will be parsed only after the others are done.
  void stop_waiting();

 private:
  // With the lock held:
  bool known(std::size_t stretch) const { return !waiting_ || on_chain_[stretch] || dropped_[stretch]; }
  void join(std::size_t start);
  void drop(std::size_t start);

  mutable std::mutex lock_;
  std::condition_variable known_;
  bool waiting_ = true;
  std::unique_ptr<std::atomic<bool>[]> dropped_;
  std::vector<unsigned char> on_chain_;
  std::vector<std::size_t> passed_to_;  // a stretch has passed the later starts below this
  std::vector<std::optional<std::size_t>> ended_at_;
};

}  // namespace yanzhou
