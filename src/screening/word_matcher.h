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
  // Dense transitions: 256 per state; the lists are short.
  std::vector<std::int32_t> next_;
  std::vector<bool> accepting_;  // a word ends here or at one of its suffixes
  bool empty_ = true;
};

}  // namespace yanzhou
