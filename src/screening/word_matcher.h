#pragma once
// Whether a text contains any word of a list (exact bytes, case counts; empty words ignored), in one pass
// over the text whatever the length of the list (Aho-Corasick over bytes). UTF-8 keeps a match on
// character starts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yanzhou {

class WordMatcher {
 public:
  explicit WordMatcher(const std::vector<std::string>& words);

  bool empty() const { return empty_; }
  bool contains_any(std::string_view text) const;

 private:
  // The edge of `state` for `byte`, or -1.
  std::int32_t edge(std::int32_t state, unsigned char byte) const;

  // A compact trie: the edges of state s are edge_bytes_/edge_targets_[first_edge_[s], first_edge_[s+1]),
  // sorted by byte, so a list costs a few bytes per byte of its words. failure_[s] is the longest proper
  // suffix of s's text that is also a state; the root's 256 edges are kept whole, the common first step.
  std::vector<std::uint32_t> first_edge_;
  std::vector<unsigned char> edge_bytes_;
  std::vector<std::int32_t> edge_targets_;
  std::vector<std::int32_t> failure_;
  std::vector<std::int32_t> root_;
  std::vector<bool> accepting_;  // a word ends here or at one of its suffixes
  bool empty_ = true;
};

}  // namespace yanzhou
