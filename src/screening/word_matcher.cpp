#include "screening/word_matcher.h"

#include <algorithm>
#include <tuple>

namespace yanzhou {

WordMatcher::WordMatcher(const std::vector<std::string>& words) {
  // The trie as a list of edges (parent, byte, child), states numbered in order of creation; a sorted copy
  // of the edges serves the look-ups while the trie grows.
  struct Edge {
    std::int32_t parent;
    unsigned char byte;
    std::int32_t child;
  };
  std::vector<std::string_view> sorted(words.begin(), words.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  // Inserting the words in sorted order, a word shares its path with the previous word as far as their
  // common prefix goes, so the trie is built without any look-up: the path of the previous word is kept.
  std::vector<Edge> edges;
  std::vector<std::int32_t> path = {0};
  std::string_view previous;
  accepting_.assign(1, false);
  for (std::string_view word : sorted) {
    if (word.empty()) continue;
    empty_ = false;
    std::size_t common = 0;
    while (common < word.size() && common < previous.size() && word[common] == previous[common]) ++common;
    path.resize(common + 1);
    for (std::size_t i = common; i < word.size(); ++i) {
      auto child = static_cast<std::int32_t>(accepting_.size());
      accepting_.push_back(false);
      edges.push_back({path.back(), static_cast<unsigned char>(word[i]), child});
      path.push_back(child);
    }
    accepting_[static_cast<std::size_t>(path.back())] = true;
    previous = word;
  }
  std::size_t states = accepting_.size();
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
    return std::tie(a.parent, a.byte) < std::tie(b.parent, b.byte);
  });
  first_edge_.assign(states + 1, 0);
  edge_bytes_.reserve(edges.size());
  edge_targets_.reserve(edges.size());
  for (const Edge& e : edges) {
    ++first_edge_[static_cast<std::size_t>(e.parent) + 1];
    edge_bytes_.push_back(e.byte);
    edge_targets_.push_back(e.child);
  }
  for (std::size_t s = 0; s < states; ++s) first_edge_[s + 1] += first_edge_[s];

  // Failure links breadth first: a state's link is found from its parent's link by the same byte.
  root_.assign(256, 0);
  failure_.assign(states, 0);
  std::vector<std::int32_t> queue;
  queue.reserve(states);
  for (std::uint32_t e = first_edge_[0]; e < first_edge_[1]; ++e) {
    root_[edge_bytes_[e]] = edge_targets_[e];
    queue.push_back(edge_targets_[e]);
  }
  for (std::size_t head = 0; head < queue.size(); ++head) {
    std::int32_t state = queue[head];
    auto s = static_cast<std::size_t>(state);
    if (accepting_[static_cast<std::size_t>(failure_[s])]) accepting_[s] = true;
    for (std::uint32_t e = first_edge_[s]; e < first_edge_[s + 1]; ++e) {
      std::int32_t child = edge_targets_[e];
      std::int32_t link = failure_[s];
      std::int32_t next;
      while ((next = edge(link, edge_bytes_[e])) < 0) link = failure_[static_cast<std::size_t>(link)];
      failure_[static_cast<std::size_t>(child)] = next;
      queue.push_back(child);
    }
  }
}

std::int32_t WordMatcher::edge(std::int32_t state, unsigned char byte) const {
  if (state == 0) return root_[byte];  // never -1: the root's missing edges lead back to it
  auto s = static_cast<std::size_t>(state);
  auto first = edge_bytes_.begin() + first_edge_[s], last = edge_bytes_.begin() + first_edge_[s + 1];
  auto it = std::lower_bound(first, last, byte);
  return it != last && *it == byte ? edge_targets_[static_cast<std::size_t>(it - edge_bytes_.begin())] : -1;
}

bool WordMatcher::contains_any(std::string_view text) const {
  if (empty_) return false;
  std::int32_t state = 0;
  for (unsigned char byte : text) {
    std::int32_t next;
    while ((next = edge(state, byte)) < 0) state = failure_[static_cast<std::size_t>(state)];
    state = next;
    if (accepting_[static_cast<std::size_t>(state)]) return true;
  }
  return false;
}

}  // namespace yanzhou
