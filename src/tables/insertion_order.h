#pragma once
// The order that insertion with bisection gives: keys are inserted one after another into a growing
// list, each at the position a halving search finds (ties are not stable: see insertion_position). The
// order is reproduced exactly: for number keys whose distinct values lie more than the tolerance apart
// (nearly every column) in O(n log n) from counts of lower and equal keys; otherwise in O(n log² n) with a
// list of blocks indexed by a Fenwick tree. The tests hold it to the literal O(n²) insertion, written apart
// from this code.

#include <cstdint>
#include <string>
#include <vector>

namespace yanzhou {

struct SortKeys {
  enum class Kind { number, text, false_last };
  Kind kind = Kind::number;
  std::vector<double> numbers;     // Kind::number: compared with the 1e-7 tolerance
  std::vector<std::string> texts;  // Kind::text: compared byte by byte (GBK codes), unsigned
  std::vector<bool> is_false;      // Kind::false_last: the key is exactly "假"

  std::size_t size() const;
  // -1, 0 or 1: how key a compares with key b.
  int compare(std::uint32_t a, std::uint32_t b) const;
};

// Source rows in the order the insertion leaves them (ascending).
std::vector<std::uint32_t> insertion_order(const SortKeys& keys);

}  // namespace yanzhou
