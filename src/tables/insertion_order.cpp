#include "tables/insertion_order.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <tuple>
#include <type_traits>

#include "base/numbers.h"
#include "base/parallel_pieces.h"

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

// The rank of every key among the distinct values (equal values share one, -0 and 0 are one), and the
// distinct values in ascending order; nothing when a key is not a number (NaN).
struct ValueRanks {
  std::vector<double> values;
  std::vector<std::uint32_t> rank_of_key;
};

// Whole numbers within a span of a few million, and not far wider than their count (counts, popularity):
// ranked through an array over the span, without hashing.
std::optional<ValueRanks> whole_number_ranks(const std::vector<double>& numbers) {
  constexpr double kMaxSpan = 1 << 22;
  if (numbers.empty()) return ValueRanks{};
  double low = numbers[0], high = numbers[0];
  bool whole = true;
  for (double value : numbers) {
    whole = whole && value == std::floor(value);  // false for NaN and infinities too
    low = std::min(low, value);
    high = std::max(high, value);
  }
  const double span = std::min(kMaxSpan, 8.0 * static_cast<double>(numbers.size()) + 1024);  // no vast array
  if (!whole || !(high - low <= span)) return std::nullopt;
  std::vector<std::uint32_t> rank_at(static_cast<std::size_t>(high - low) + 1, 0);
  for (double value : numbers) rank_at[static_cast<std::size_t>(value - low)] = 1;
  ValueRanks ranks;
  std::uint32_t next = 0;
  for (std::size_t at = 0; at < rank_at.size(); ++at) {
    if (!rank_at[at]) continue;
    rank_at[at] = next++;
    ranks.values.push_back(low + static_cast<double>(at));
  }
  ranks.rank_of_key.resize(numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i)
    ranks.rank_of_key[i] = rank_at[static_cast<std::size_t>(numbers[i] - low)];
  return ranks;
}

// Any other numbers are gathered in a hash table first: sorting the few distinct values costs far less than
// sorting every key.
std::optional<ValueRanks> value_ranks(const std::vector<double>& numbers) {
  if (std::optional<ValueRanks> whole = whole_number_ranks(numbers)) return whole;
  struct Slot {
    std::uint64_t bits = 0;
    std::uint32_t id = UINT32_MAX;  // UINT32_MAX: empty
  };
  // A value's first slot: its bits mixed, cut to the table.
  const auto home = [](std::uint64_t bits, std::size_t mask) {
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
  };
  std::vector<Slot> slots(1024);
  std::vector<double> distinct;
  ValueRanks ranks;
  ranks.rank_of_key.resize(numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const double value = numbers[i] == 0 ? 0.0 : numbers[i];
    if (std::isnan(value)) return std::nullopt;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const std::size_t mask = slots.size() - 1;
    std::size_t at = home(bits, mask);
    while (slots[at].id != UINT32_MAX && slots[at].bits != bits) at = (at + 1) & mask;
    if (slots[at].id == UINT32_MAX) {
      slots[at] = {bits, static_cast<std::uint32_t>(distinct.size())};
      distinct.push_back(value);
      if (distinct.size() * 2 > slots.size()) {  // grow, placing every value again
        std::vector<Slot> grown(slots.size() * 2);
        for (const Slot& slot : slots) {
          if (slot.id == UINT32_MAX) continue;
          std::size_t to = home(slot.bits, grown.size() - 1);
          while (grown[to].id != UINT32_MAX) to = (to + 1) & (grown.size() - 1);
          grown[to] = slot;
        }
        slots = std::move(grown);
        ranks.rank_of_key[i] = static_cast<std::uint32_t>(distinct.size() - 1);
        continue;
      }
    }
    ranks.rank_of_key[i] = slots[at].id;
  }
  std::vector<std::uint32_t> by_value(distinct.size());
  for (std::uint32_t id = 0; id < by_value.size(); ++id) by_value[id] = id;
  std::sort(by_value.begin(), by_value.end(),
            [&](std::uint32_t a, std::uint32_t b) { return distinct[a] < distinct[b]; });
  std::vector<std::uint32_t> rank_of_id(distinct.size());
  ranks.values.resize(distinct.size());
  for (std::uint32_t rank = 0; rank < by_value.size(); ++rank) {
    rank_of_id[by_value[rank]] = rank;
    ranks.values[rank] = distinct[by_value[rank]];
  }
  for (std::uint32_t& rank : ranks.rank_of_key) rank = rank_of_id[rank];
  return ranks;
}

// insertion_position over a list whose keys 1..lower are smaller than the new key, the next `equal` equal
// to it and the rest greater: compare_at(m) is then > 0 for m <= lower, 0 up to lower + equal and < 0
// past it, so the same halving takes the same steps, chosen here without branches (the comparisons of
// random keys would mispredict about every other step). The position it gives lies among the equals: from
// lower + 1 (in front of them) to lower + equal + 1 (behind them).
std::size_t position_by_counts(std::size_t length, std::size_t lower, std::size_t equal) {
  const std::size_t not_greater = lower + equal;  // positions 1..not_greater hold keys <= the new one
  assert(not_greater <= length);                  // the keys counted are in the list
  if (length == 0) return 1;
  if (length <= not_greater) return length + 1;  // not smaller than the last key
  if (lower == 0) return 1;                      // not greater than the first key
  std::size_t lo = 1, hi = length;
  while (lo < hi - 1) {
    const std::size_t m = (lo + hi) / 2;
    const bool up = m <= not_greater;
    lo = up ? m : lo;
    hi = up ? hi : m;
    if (m > lower && up) break;  // an equal key: the new one goes right behind it
  }
  return lo + 1;
}

// The keys in their final order from each value's keys grouped (from `start[rank]` on, each group's in
// insertion order) and where each went among the equals inserted before it (`among_equals`). The groups
// lie in the order of their values; within a group a key's later equals, inserted in front of it or
// behind it, leave it among them where it went then. So each group is laid out backwards: the last key
// takes its place among all of them, each earlier one its place among the places the later ones left (a
// Fenwick tree of the free places, every place free at first: each node counts its span); the groups
// side by side.
std::vector<std::uint32_t> lay_out_groups(const std::vector<std::uint32_t>& start,
                                          const std::vector<std::uint32_t>& grouped,
                                          const std::vector<std::uint32_t>& among_equals) {
  const std::size_t rank_count = start.size() - 1;
  std::vector<std::uint32_t> order(grouped.size());
  for_each_piece(
      rank_count, std::max<std::size_t>(64, rank_count / 64), [&](std::size_t begin, std::size_t end) {
        std::vector<std::uint32_t> free_tree;
        for (std::size_t rank = begin; rank < end; ++rank) {
          const std::size_t first = start[rank], size = start[rank + 1] - first;
          std::size_t top = 1;
          while (top * 2 <= size) top *= 2;
          // A power of two long, the places past the group holding a count no search reaches: no bounds
          // tests.
          free_tree.assign(top * 2, UINT32_MAX);
          for (std::size_t at = 1; at <= size; ++at)
            free_tree[at] = static_cast<std::uint32_t>(at & (~at + 1));
          for (std::size_t j = size; j-- > 0;) {
            assert(among_equals[first + j] <= j);  // j equals before it: j + 1 places are free
            std::size_t place = 0, rest = among_equals[first + j] + 1;  // the place of the rest-th free one
            for (std::size_t step = top; step > 0; step /= 2) {
              const std::size_t next = place + step;
              const std::uint32_t count = free_tree[next];
              const bool past = count < rest;
              place = past ? next : place;
              rest -= past ? count : 0;
            }
            order[first + place] = grouped[first + j];
            for (std::size_t at = place + 1; at <= size; at += at & (~at + 1)) --free_tree[at];
          }
        }
      });
  return order;
}

// The insertion order of number keys whose distinct values lie more than the tolerance apart (integers,
// prices, rates: nearly every column), worked out from counts instead of a list; nothing (no key order)
// when the keys are not of that kind.
std::optional<std::vector<std::uint32_t>> order_of_separate_values(const std::vector<double>& numbers) {
  const std::size_t n = numbers.size();
  std::optional<ValueRanks> ranks = value_ranks(numbers);
  if (!ranks) return std::nullopt;
  const std::vector<double>& values = ranks->values;
  // Neighbouring values more than the tolerance apart: x - y only falls as y grows (and rises as x grows),
  // so any two keys of different values are too, and two keys compare exactly as their ranks do. The
  // list then stays sorted by value with equal keys together, and how a new key compares with the key at
  // a position is told by two counts: the keys of lower value before it and the keys of its own value
  // before it (position_by_counts).
  for (std::size_t v = 1; v < values.size(); ++v)
    if (!tolerant_less(values[v - 1], values[v])) return std::nullopt;

  const std::size_t rank_count = values.size();
  // Each key is put with its value's keys, in insertion order, beside where it went among the equals
  // before it; that needs the keys inserted before it by rank (of lower ranks through a Fenwick tree). The
  // keys are taken in consecutive parts side by side, each part starting from the counts of the parts
  // before it (each part's own counts first, then added up).
  const std::size_t parts = n < 8192 ? 1 : threads_for(n, 4);
  const std::size_t part_size = (n + parts - 1) / parts;
  std::vector<std::vector<std::uint32_t>> of_rank(parts, std::vector<std::uint32_t>(rank_count, 0));
  for_each_piece(n, part_size, [&](std::size_t begin, std::size_t end) {
    std::vector<std::uint32_t>& counts = of_rank[begin / part_size];
    for (std::size_t i = begin; i < end; ++i) ++counts[ranks->rank_of_key[i]];
  });
  std::vector<std::uint32_t> running(rank_count, 0);
  for (std::vector<std::uint32_t>& counts : of_rank) {
    for (std::size_t rank = 0; rank < rank_count; ++rank) {
      const std::uint32_t own = counts[rank];
      counts[rank] = running[rank];  // now: the keys of the earlier parts
      running[rank] += own;
    }
  }
  // Where each value's keys will lie together (the values ascending), from the count of each.
  std::vector<std::uint32_t> start(rank_count + 1, 0);
  for (std::size_t rank = 0; rank < rank_count; ++rank) start[rank + 1] = start[rank] + running[rank];
  std::vector<std::uint32_t> grouped(n), among_equals(n);
  for_each_piece(n, part_size, [&](std::size_t begin, std::size_t end) {
    std::vector<std::uint32_t>& equals_before = of_rank[begin / part_size];
    std::vector<std::uint32_t> below_tree(rank_count + 1, 0);  // node `at` of rank at - 1 and below
    for (std::size_t at = 1; at <= rank_count; ++at) {
      below_tree[at] += equals_before[at - 1];
      if (const std::size_t parent = at + (at & (~at + 1)); parent <= rank_count)
        below_tree[parent] += below_tree[at];
    }
    for (std::size_t i = begin; i < end; ++i) {
      const std::size_t rank = ranks->rank_of_key[i];
      std::size_t lower = 0;
      for (std::size_t at = rank; at > 0; at -= at & (~at + 1)) lower += below_tree[at];
      const std::size_t equal = equals_before[rank];
      const std::size_t place = start[rank] + equal;
      grouped[place] = static_cast<std::uint32_t>(i);
      // Where among the `equal` keys of its value before it the key went: 0 (in front) to `equal`.
      const std::size_t position = position_by_counts(i, lower, equal);
      assert(lower < position && position - 1 - lower <= equal);
      among_equals[place] = static_cast<std::uint32_t>(position - 1 - lower);
      for (std::size_t at = rank + 1; at <= rank_count; at += at & (~at + 1)) ++below_tree[at];
      ++equals_before[rank];
    }
  });

  return lay_out_groups(start, grouped, among_equals);
}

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
      if (std::optional<std::vector<std::uint32_t>> order = order_of_separate_values(keys.numbers))
        return std::move(*order);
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

}  // namespace yanzhou
