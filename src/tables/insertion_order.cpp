#include "tables/insertion_order.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <tuple>
#include <type_traits>

#include "base/numbers.h"

namespace yanzhou {

std::size_t SortKeys::size() const {
  switch (kind) {
    case Kind::number:
      return numbers.size();
    case Kind::text:
      return texts.size();
    case Kind::false_last:
      return is_false.size();
  }
  return 0;
}

int SortKeys::compare(std::uint32_t a, std::uint32_t b) const {
  if (kind == Kind::number) {
    double x = numbers[a], y = numbers[b];
    return tolerant_less(x, y) ? -1 : tolerant_greater(x, y) ? 1 : 0;
  }
  const std::string& x = texts[a];
  const std::string& y = texts[b];
  int c = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));  // memcmp compares unsigned bytes
  if (c != 0) return c < 0 ? -1 : 1;
  return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

namespace {

// Where a key goes into a list of `length` keys (1-based result): `compare_at(position)` (1-based) tells
// how the key compares with the key there.
template <class CompareAt>
std::size_t insertion_position(std::size_t length, CompareAt&& compare_at) {
  if (length == 0) return 1;
  if (compare_at(length) >= 0) return length + 1;  // not smaller than the last key
  if (compare_at(1) <= 0) return 1;                // not greater than the first key
  std::size_t lo = 1, hi = length;
  while (lo < hi - 1) {
    std::size_t m = (lo + hi) / 2;
    int c = compare_at(m);
    if (c == 0) {
      lo = m;
      break;
    }
    if (c > 0) {
      lo = m;
    } else {
      hi = m;
    }
  }
  return lo + 1;
}

// Kind false_last: every other key goes to the front, "假" to the end.
std::vector<std::uint32_t> false_last_order(const SortKeys& keys) {
  std::deque<std::uint32_t> order;
  for (std::uint32_t r = 0; r < keys.size(); ++r) {
    if (keys.is_false[r]) {
      order.push_back(r);
    } else {
      order.push_front(r);
    }
  }
  return {order.begin(), order.end()};
}

// Rows in blocks, each row's key kept beside it in an array of keys alone (the probes of a search read
// keys, densely packed), with a Fenwick tree over the block sizes for access by position. A search probes
// positions that close in on one place: the block of the last probe is remembered (until the next
// insertion), so the probes within it skip the tree.
template <class Key>
class BlockList {
 public:
  std::size_t size() const { return size_; }

  const Key& at(std::size_t position) const {  // 0-based
    if (position - window_start_ >= window_size_) {
      auto [block, offset] = find(position);
      window_block_ = block;
      window_start_ = position - offset;
      window_size_ = blocks_[block].keys.size();
    }
    return blocks_[window_block_].keys[position - window_start_];
  }

  // How `key` compares with the key at `position`. A number key outside its block's range compares as
  // it does with the whole block (x - y only falls as y grows), so the block itself is not read: the
  // ranges lie together in memory, the blocks do not.
  template <class Compare>
  int compare_at(const Key& key, std::size_t position, Compare compare) const {
    if constexpr (std::is_same_v<Key, double>) {
      if (position - window_start_ >= window_size_) {
        auto [block, offset] = find(position);
        window_block_ = block;
        window_start_ = position - offset;
        window_size_ = blocks_[block].keys.size();
      }
      const Range& range = ranges_[window_block_];
      if (compare(key, range.low) < 0) return -1;
      if (compare(key, range.high) > 0) return 1;
    }
    return compare(key, at(position));
  }
  const Key& front() const { return blocks_.front().keys.front(); }
  const Key& back() const { return blocks_.back().keys.back(); }

  void insert(std::size_t position, const Key& key, std::uint32_t row) {  // 0-based, position <= size()
    window_size_ = 0;
    if (blocks_.empty()) {
      blocks_.push_back({{key}, {row}});
      ranges_.push_back(range_of(blocks_.back()));
      rebuild();
      ++size_;
      return;
    }
    std::size_t block, offset;
    if (position == size_) {
      block = blocks_.size() - 1;
      offset = blocks_[block].keys.size();
    } else {
      std::tie(block, offset) = find(position);
    }
    Block& target = blocks_[block];
    target.keys.insert(target.keys.begin() + static_cast<std::ptrdiff_t>(offset), key);
    target.rows.insert(target.rows.begin() + static_cast<std::ptrdiff_t>(offset), row);
    ++size_;
    if constexpr (std::is_same_v<Key, double>) {
      ranges_[block].low = std::min(ranges_[block].low, key);
      ranges_[block].high = std::max(ranges_[block].high, key);
    }
    if (target.keys.size() > kMaxBlock) {
      Block tail{{target.keys.begin() + kMaxBlock / 2, target.keys.end()},
                 {target.rows.begin() + kMaxBlock / 2, target.rows.end()}};
      target.keys.resize(kMaxBlock / 2);
      target.rows.resize(kMaxBlock / 2);
      blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(tail));
      ranges_[block] = range_of(blocks_[block]);
      ranges_.insert(ranges_.begin() + static_cast<std::ptrdiff_t>(block) + 1, range_of(blocks_[block + 1]));
      rebuild();
    } else {
      for (std::size_t i = block + 1; i < used_; i += i & (~i + 1)) ++tree_[i];
    }
  }

  std::vector<std::uint32_t> rows() const {
    std::vector<std::uint32_t> out;
    out.reserve(size_);
    for (const Block& block : blocks_) out.insert(out.end(), block.rows.begin(), block.rows.end());
    return out;
  }

 private:
  static constexpr std::size_t kMaxBlock = 512;

  struct Block {
    std::vector<Key> keys;
    std::vector<std::uint32_t> rows;
  };
  struct Range {  // the lowest and highest number key of a block
    double low = 0, high = 0;
  };

  static Range range_of(const Block& block) {
    Range range;
    if constexpr (std::is_same_v<Key, double>) {
      const auto [low, high] = std::minmax_element(block.keys.begin(), block.keys.end());
      range = {*low, *high};
    }
    return range;
  }

  // The tree is kept a power of two long, the places past the last block holding a size no position
  // reaches, so the descent runs without bounds tests or branches.
  void rebuild() {
    used_ = blocks_.size() + 1;
    step_ = 1;
    while (step_ * 2 < used_) step_ *= 2;
    tree_.assign(step_ * 2, 0);
    for (std::size_t i = 1; i < used_; ++i) {
      tree_[i] += static_cast<std::uint32_t>(blocks_[i - 1].keys.size());
      std::size_t parent = i + (i & (~i + 1));
      if (parent < used_) tree_[parent] += tree_[i];
    }
    for (std::size_t i = used_; i < tree_.size(); ++i) tree_[i] = kUnreachable;
  }

  // The block holding `position` and the offset in it.
  std::pair<std::size_t, std::size_t> find(std::size_t position) const {
    std::size_t index = 0;
    std::size_t rest = position;
    for (std::size_t step = step_; step > 0; step /= 2) {
      const std::size_t next = index + step;
      const std::size_t size = tree_[next];
      const bool within = size <= rest;
      index = within ? next : index;
      rest -= within ? size : 0;
    }
    return {index, rest};
  }

  static constexpr std::uint32_t kUnreachable = UINT32_MAX;

  std::vector<Block> blocks_;
  std::vector<Range> ranges_;        // one per block (number keys only)
  std::vector<std::uint32_t> tree_;  // Fenwick tree over block sizes, 1-based (a row count fits)
  std::size_t used_ = 1;             // the tree's places in use: 1 + the blocks
  std::size_t step_ = 1;
  std::size_t size_ = 0;
  mutable std::size_t window_block_ = 0, window_start_ = 0, window_size_ = 0;  // the last probe's block
};

// Inserts every row's key (as `key_of` gives it) into a block list, each where insertion_position puts it,
// and returns the rows in their final order.
template <class Key, class KeyOf, class Compare>
std::vector<std::uint32_t> insert_all(std::size_t count, KeyOf key_of, Compare compare) {
  BlockList<Key> list;
  for (std::uint32_t r = 0; r < count; ++r) {
    const Key key = key_of(r);
    const std::size_t length = list.size();
    const std::size_t p = insertion_position(length, [&](std::size_t position) {
      if (position == length) return compare(key, list.back());
      if (position == 1) return compare(key, list.front());
      return list.compare_at(key, position - 1, compare);
    });
    list.insert(p - 1, key, r);
  }
  return list.rows();
}

}  // namespace

std::vector<std::uint32_t> insertion_order(const SortKeys& keys) {
  switch (keys.kind) {
    case SortKeys::Kind::false_last:
      return false_last_order(keys);
    case SortKeys::Kind::number:
      return insert_all<double>(
          keys.size(), [&](std::uint32_t r) { return keys.numbers[r]; },
          [](double a, double b) { return tolerant_less(a, b)      ? -1
                                          : tolerant_greater(a, b) ? 1
                                                                   : 0; });
    case SortKeys::Kind::text:
      break;
  }
  // A text key is its row: the comparison reads the texts.
  return insert_all<std::uint32_t>(
      keys.size(), [](std::uint32_t r) { return r; },
      [&](std::uint32_t a, std::uint32_t b) { return keys.compare(a, b); });
}

std::vector<std::uint32_t> literal_insertion_order(const SortKeys& keys) {
  std::vector<std::uint32_t> list;
  for (std::uint32_t r = 0; r < keys.size(); ++r) {
    std::size_t p;
    if (keys.kind == SortKeys::Kind::false_last) {
      p = keys.is_false[r] ? r + 1 : 1;
    } else {
      p = insertion_position(list.size(),
                             [&](std::size_t position) { return keys.compare(r, list[position - 1]); });
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(p - 1), r);
  }
  return list;
}

}  // namespace yanzhou
