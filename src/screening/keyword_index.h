#pragma once
// The index behind 去重: which keywords of a list occur inside which rows.
//
// Why it gives the literal rule's answer: 去重 removes row j when its keyword occurs in the text of every
// kept earlier keyword, each followed by CR LF. A keyword without CR or LF cannot span a separator, so it
// occurs in that text exactly when it is part of one kept earlier keyword. And "part of a kept earlier
// keyword" equals "part of any earlier keyword": a removed earlier keyword is itself part of a kept one
// before it. So for every keyword it is enough to know the first row whose keyword contains it; the
// index keeps that row for each distinct keyword, and marks it by walking the substrings of each row in
// turn. Keywords holding CR or LF are left to the literal text (they are rare).
//
// Substrings are looked up by a polynomial hash over code points (so a match is always on character
// starts); a two-bit filter word per keyword turns most of them away with one memory access, and a hash
// hit is confirmed by comparing the code points, so a collision costs time, never a wrong answer.

#include <cstdint>
#include <string>
#include <vector>

namespace yanzhou {

class KeywordIndex {
 public:
  explicit KeywordIndex(const std::vector<std::string>& keywords);

  // Records row `row` as the container of every indexed keyword that is part of its keyword and has
  // none yet. Rows are marked in order.
  void mark_row(std::size_t row);
  // Whether the keyword of `row` (one without CR or LF) is part of an earlier row's keyword, given that
  // every earlier row is marked.
  bool contained_earlier(std::size_t row) const;

 private:
  struct Slot {
    std::uint64_t hash = 0;  // 0: empty
    std::uint32_t row = 0;   // the first row with this keyword
    std::uint32_t first_container = UINT32_MAX;
  };

  std::size_t length_of(std::size_t row) const { return start_[row + 1] - start_[row]; }
  const std::uint32_t* text_of(std::size_t row) const { return points_.data() + start_[row]; }
  static std::uint64_t filter_bits(std::uint64_t hash);
  const Slot* find(std::uint64_t hash, const std::uint32_t* text, std::size_t length) const;
  Slot* find(std::uint64_t hash, const std::uint32_t* text, std::size_t length);
  void insert(std::size_t row);

  std::vector<std::uint32_t> points_;  // every keyword's code points, one after another
  std::vector<std::size_t> start_;     // where each keyword begins in points_, and the end
  std::vector<std::uint64_t> own_hash_;
  std::vector<Slot> slots_;            // open addressing, a power of two, at most half full
  std::vector<std::uint64_t> filter_;  // a power of two words
  std::vector<bool> length_used_;      // some indexed keyword has this many code points
};

}  // namespace yanzhou
