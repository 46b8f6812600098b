/*
 * Guards the word-id cache with one mutex and ties it to a clearing number: a lookup under a new
 * number empties the cache and adopts that number, while adds under a stale number are dropped.
 */
#include "history/history_words.h"

namespace yanzhou {

std::optional<std::int64_t> HistoryWords::find(std::int64_t cleared, std::string_view text) {
  std::lock_guard lock(mutex_);
  if (cleared != cleared_) {
    ids_.clear();
    cleared_ = cleared;
    return std::nullopt;
  }
  if (auto known = ids_.find(text); known != ids_.end()) return known->second;
  return std::nullopt;
}

void HistoryWords::add(std::int64_t cleared, const WordIds& words) {
  std::lock_guard lock(mutex_);
  if (cleared != cleared_) return;
  if (ids_.size() + words.size() > kMostWords) ids_.clear();
  ids_.insert(words.begin(), words.end());
}

}  // namespace yanzhou
