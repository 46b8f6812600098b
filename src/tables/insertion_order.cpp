#include "tables/insertion_order.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <tuple>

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

// Where key k goes into a list of `length` keys (1-based result), reading the list through `at` (1-based).
template <class At>
std::size_t insertion_position(const SortKeys& keys, std::uint32_t k, std::size_t length, At&& at) {
  if (length == 0) return 1;
  if (keys.compare(k, at(length)) >= 0) return length + 1;  // not smaller than the last key
  if (keys.compare(k, at(1)) <= 0) return 1;                // not greater than the first key
  std::size_t lo = 1, hi = length;
  while (lo < hi - 1) {
    std::size_t m = (lo + hi) / 2;
    int c = keys.compare(k, at(m));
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

// A sequence of row indexes in blocks, with a Fenwick tree over the block sizes for access by position.
class BlockList {
 public:
  std::size_t size() const { return size_; }

  std::uint32_t at(std::size_t position) const {  // 0-based
    auto [block, offset] = find(position);
    return blocks_[block][offset];
  }
  std::uint32_t front() const { return blocks_.front().front(); }
  std::uint32_t back() const { return blocks_.back().back(); }

  void insert(std::size_t position, std::uint32_t value) {  // 0-based, position <= size()
    if (blocks_.empty()) {
      blocks_.push_back({value});
      rebuild();
      ++size_;
      return;
    }
    std::size_t block, offset;
    if (position == size_) {
      block = blocks_.size() - 1;
      offset = blocks_[block].size();
    } else {
      std::tie(block, offset) = find(position);
    }
    std::vector<std::uint32_t>& target = blocks_[block];
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(offset), value);
    ++size_;
    if (target.size() > kMaxBlock) {
      std::vector<std::uint32_t> tail(target.begin() + kMaxBlock / 2, target.end());
      target.resize(kMaxBlock / 2);
      blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(tail));
      rebuild();
    } else {
      for (std::size_t i = block + 1; i <= tree_.size() - 1; i += i & (~i + 1)) ++tree_[i];
    }
  }

  std::vector<std::uint32_t> flatten() const {
    std::vector<std::uint32_t> out;
    out.reserve(size_);
    for (const auto& block : blocks_) out.insert(out.end(), block.begin(), block.end());
    return out;
  }

 private:
  static constexpr std::size_t kMaxBlock = 1024;

  void rebuild() {
    tree_.assign(blocks_.size() + 1, 0);
    for (std::size_t i = 1; i < tree_.size(); ++i) {
      tree_[i] += blocks_[i - 1].size();
      std::size_t parent = i + (i & (~i + 1));
      if (parent < tree_.size()) tree_[parent] += tree_[i];
    }
    step_ = 1;
    while (step_ * 2 < tree_.size()) step_ *= 2;
  }

  // The block holding `position` and the offset in it.
  std::pair<std::size_t, std::size_t> find(std::size_t position) const {
    std::size_t index = 0;
    std::size_t rest = position;
    for (std::size_t step = step_; step > 0; step /= 2) {
      std::size_t next = index + step;
      if (next < tree_.size() && tree_[next] <= rest) {
        index = next;
        rest -= tree_[next];
      }
    }
    return {index, rest};
  }

  std::vector<std::vector<std::uint32_t>> blocks_;
  std::vector<std::size_t> tree_;  // Fenwick tree over block sizes, 1-based
  std::size_t step_ = 1;
  std::size_t size_ = 0;
};

}  // namespace

std::vector<std::uint32_t> insertion_order(const SortKeys& keys) {
  if (keys.kind == SortKeys::Kind::false_last) return false_last_order(keys);
  BlockList list;
  for (std::uint32_t r = 0; r < keys.size(); ++r) {
    std::size_t length = list.size();
    std::size_t p = insertion_position(keys, r, length, [&](std::size_t position) {
      if (position == length) return list.back();
      if (position == 1) return list.front();
      return list.at(position - 1);
    });
    list.insert(p - 1, r);
  }
  return list.flatten();
}

std::vector<std::uint32_t> literal_insertion_order(const SortKeys& keys) {
  std::vector<std::uint32_t> list;
  for (std::uint32_t r = 0; r < keys.size(); ++r) {
    std::size_t p;
    if (keys.kind == SortKeys::Kind::false_last) {
      p = keys.is_false[r] ? r + 1 : 1;
    } else {
      p = insertion_position(keys, r, list.size(), [&](std::size_t position) { return list[position - 1]; });
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(p - 1), r);
  }
  return list;
}

}  // namespace yanzhou
