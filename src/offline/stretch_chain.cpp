#include "offline/stretch_chain.h"

#include <algorithm>
#include <cassert>

namespace yanzhou {

StretchChain::StretchChain(std::size_t starts)
    : dropped_(std::make_unique<std::atomic<bool>[]>(starts)),
      on_chain_(starts, 0),
      passed_to_(starts, 0),
      ended_at_(starts) {}

void StretchChain::passed(std::size_t stretch, std::size_t start) {
  // A stretch reaches only the starts behind its own.
  assert(start < on_chain_.size() && (stretch == kFirst || stretch < start));
  std::unique_lock hold(lock_);
  if (stretch == kFirst || on_chain_[stretch]) {
    drop(start);
    return;
  }
  passed_to_[stretch] = std::max(passed_to_[stretch], start + 1);
  known_.wait(hold, [&] { return known(stretch); });
}

void StretchChain::await(std::size_t stretch) {
  std::unique_lock hold(lock_);
  known_.wait(hold, [&] { return known(stretch); });
}

void StretchChain::ended(std::size_t stretch, std::size_t start) {
  assert(start < on_chain_.size() && (stretch == kFirst || stretch < start));
  std::lock_guard hold(lock_);
  if (stretch == kFirst) {
    join(start);
    return;
  }
  ended_at_[stretch] = start;
  if (on_chain_[stretch]) join(start);
}

bool StretchChain::on_chain(std::size_t start) const {
  std::lock_guard hold(lock_);
  return on_chain_[start] != 0;
}

void StretchChain::stop_waiting() {
  std::lock_guard hold(lock_);
  waiting_ = false;
  known_.notify_all();
}

// `start` is where a stretch on the pass ended: it joins, and so does each start the stretch from there
// ended at before it was known to count; the starts those stretches passed are dropped.
void StretchChain::join(std::size_t start) {
  for (std::optional<std::size_t> next = start; next; next = ended_at_[*next]) {
    // The pass reaches each start once, in the state it was guessed in: one it passed is never one it
    // ends at.
    assert(!dropped_[*next]);
    on_chain_[*next] = 1;
    for (std::size_t passed = *next + 1; passed < passed_to_[*next]; ++passed) drop(passed);
  }
  known_.notify_all();
}

void StretchChain::drop(std::size_t start) {
  dropped_[start] = true;
  known_.notify_all();
}

}  // namespace yanzhou
