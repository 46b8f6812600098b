#pragma once
// The literal rules the program's fast versions are held to by the tests and benchmarks, written apart
// from the program's code and as slow as the rules' own words: the column sort's insertion with
// bisection (tables/insertion_order.h) and "去重" of derived words (screening/derived_words.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tables/insertion_order.h"

namespace yanzhou {

// Keys inserted one after another into a growing list (positions 1..length), each where a halving search
// puts it: behind the last key when not smaller than it, before the first when not greater than it;
// otherwise the search closes in on the key between positions lo and hi and stops early at an equal key,
// which the new one goes right behind (so ties are not stable). A "假" key (Kind::false_last) goes to the
// end, every other key to the front. O(n²); the source rows in the order the list ends with.
inline std::vector<std::uint32_t> literal_insertion_order(const SortKeys& keys) {
  std::vector<std::uint32_t> list;
  for (std::uint32_t row = 0; row < keys.size(); ++row) {
    const std::size_t length = list.size();
    std::size_t position;  // 1-based
    if (keys.kind == SortKeys::Kind::false_last) {
      position = keys.is_false[row] ? length + 1 : 1;
    } else if (length == 0 || keys.compare(row, list[length - 1]) >= 0) {
      position = length + 1;
    } else if (keys.compare(row, list[0]) <= 0) {
      position = 1;
    } else {
      std::size_t lo = 1, hi = length;
      while (hi - lo > 1) {
        const std::size_t middle = (lo + hi) / 2;
        const int order = keys.compare(row, list[middle - 1]);
        if (order >= 0) lo = middle;
        if (order == 0) break;
        if (order < 0) hi = middle;
      }
      position = lo + 1;
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(position - 1), row);
  }
  return list;
}

// Which rows "去重" removes, by a substring search of the growing seen-words text for every row: the text
// starts empty (the first row stays), and each kept keyword is added to it followed by CR LF.
inline std::vector<bool> literal_dedupe_removals(const std::vector<std::string>& keywords) {
  std::vector<bool> removed(keywords.size(), false);
  std::string seen;
  for (std::size_t j = 0; j < keywords.size(); ++j) {
    if (j > 0 && seen.find(keywords[j]) != std::string::npos) {
      removed[j] = true;
    } else {
      seen += keywords[j];
      seen += "\r\n";
    }
  }
  return removed;
}

}  // namespace yanzhou
