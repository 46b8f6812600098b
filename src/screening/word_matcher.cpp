#include "screening/word_matcher.h"

#include <queue>

namespace yanzhou {

WordMatcher::WordMatcher(const std::vector<std::string>& words) {
  // The trie first (-1: no edge yet), then the failure links turn it into a full automaton.
  next_.assign(256, -1);
  accepting_.assign(1, false);
  for (const std::string& word : words) {
    if (word.empty()) continue;
    empty_ = false;
    std::int32_t state = 0;
    for (unsigned char byte : word) {
      std::int32_t& edge = next_[static_cast<std::size_t>(state) * 256 + byte];
      if (edge < 0) {
        edge = static_cast<std::int32_t>(accepting_.size());
        accepting_.push_back(false);
        next_.resize(next_.size() + 256, -1);
      }
      state = next_[static_cast<std::size_t>(state) * 256 + byte];
    }
    accepting_[static_cast<std::size_t>(state)] = true;
  }
  std::vector<std::int32_t> failure(accepting_.size(), 0);
  std::queue<std::int32_t> queue;
  for (int byte = 0; byte < 256; ++byte) {
    std::int32_t& edge = next_[static_cast<std::size_t>(byte)];
    if (edge < 0) {
      edge = 0;
    } else {
      queue.push(edge);
    }
  }
  while (!queue.empty()) {
    std::int32_t state = queue.front();
    queue.pop();
    if (accepting_[static_cast<std::size_t>(failure[static_cast<std::size_t>(state)])])
      accepting_[static_cast<std::size_t>(state)] = true;
    for (int byte = 0; byte < 256; ++byte) {
      std::int32_t& edge = next_[static_cast<std::size_t>(state) * 256 + static_cast<std::size_t>(byte)];
      std::int32_t fallback = next_[static_cast<std::size_t>(failure[static_cast<std::size_t>(state)]) * 256 +
                                    static_cast<std::size_t>(byte)];
      if (edge < 0) {
        edge = fallback;
      } else {
        failure[static_cast<std::size_t>(edge)] = fallback;
        queue.push(edge);
      }
    }
  }
}

bool WordMatcher::contains_any(std::string_view text) const {
  if (empty_) return false;
  std::int32_t state = 0;
  for (unsigned char byte : text) {
    state = next_[static_cast<std::size_t>(state) * 256 + byte];
    if (accepting_[static_cast<std::size_t>(state)]) return true;
  }
  return false;
}

}  // namespace yanzhou
