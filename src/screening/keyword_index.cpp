#include "screening/keyword_index.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/utf8.h"

namespace yanzhou {
namespace {

constexpr std::uint64_t kHashBase = 0x100000001B3ULL;

// Appends the code points of a text (an invalid byte stands for itself, above the Unicode range).
void append_code_points(std::string_view text, std::vector<std::uint32_t>& points) {
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t n = utf8_sequence_length(text, pos);
    if (n == 0) {
      points.push_back(0x110000u + static_cast<unsigned char>(text[pos]));
      ++pos;
      continue;
    }
    auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(text[pos + i]));
    };
    std::uint32_t cp = n == 1   ? byte(0)
                       : n == 2 ? ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F)
                       : n == 3 ? ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F)
                                : ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) |
                                      ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    points.push_back(cp);
    pos += n;
  }
}

// One step of the substring hash; the hash of a span is never 0 (| 1), so 0 marks an empty slot.
std::uint64_t extend(std::uint64_t hash, std::uint32_t point) {
  return hash * kHashBase + point + 1;
}

bool has_line_break(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

KeywordIndex::KeywordIndex(const std::vector<std::string>& keywords) {
  const std::size_t n = keywords.size();
  start_.assign(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    append_code_points(keywords[i], points_);
    start_[i + 1] = points_.size();
  }
  std::size_t capacity = 16;
  while (capacity < 2 * n) capacity *= 2;
  slots_.resize(capacity);
  // Two bits in one word per keyword, 16 bits per keyword in all.
  filter_.assign(std::max<std::size_t>(capacity / 4, 64), 0);
  own_hash_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t hash = 0;
    for (std::size_t k = 0; k < length_of(i); ++k) hash = extend(hash, text_of(i)[k]);
    own_hash_[i] = hash | 1;
    if (!has_line_break(keywords[i])) insert(i);  // a keyword with a line break is found in the text itself
  }
}

std::uint64_t KeywordIndex::filter_bits(std::uint64_t hash) {
  return (std::uint64_t{1} << (hash & 63)) | (std::uint64_t{1} << ((hash >> 6) & 63));
}

const KeywordIndex::Slot* KeywordIndex::find(std::uint64_t hash, const std::uint32_t* text,
                                             std::size_t length) const {
  std::uint64_t bits = filter_bits(hash);
  if ((filter_[(hash >> 40) & (filter_.size() - 1)] & bits) != bits) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = (hash >> 7) & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.hash == 0) return nullptr;
    if (slot.hash == hash && length_of(slot.row) == length &&
        std::equal(text, text + length, text_of(slot.row)))
      return &slot;
  }
}

KeywordIndex::Slot* KeywordIndex::find(std::uint64_t hash, const std::uint32_t* text, std::size_t length) {
  return const_cast<Slot*>(std::as_const(*this).find(hash, text, length));
}

void KeywordIndex::insert(std::size_t row) {
  std::uint64_t hash = own_hash_[row];
  if (find(hash, text_of(row), length_of(row))) return;  // a repeat: the first row holds it
  filter_[(hash >> 40) & (filter_.size() - 1)] |= filter_bits(hash);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = (hash >> 7) & mask;; at = (at + 1) & mask) {
    if (slots_[at].hash == 0) {
      slots_[at] = Slot{hash, static_cast<std::uint32_t>(row)};
      break;
    }
  }
  if (length_used_.size() <= length_of(row)) length_used_.resize(length_of(row) + 1, false);
  length_used_[length_of(row)] = true;
}

void KeywordIndex::mark_row(std::size_t row) {
  const std::uint32_t* text = text_of(row);
  const std::size_t length = length_of(row);
  const std::size_t longest = std::min(length, length_used_.empty() ? 0 : length_used_.size() - 1);
  for (std::size_t from = 0; from < length; ++from) {
    std::uint64_t hash = 0;
    for (std::size_t size = 1; size <= longest && from + size <= length; ++size) {
      hash = extend(hash, text[from + size - 1]);
      if (!length_used_[size]) continue;
      Slot* slot = find(hash | 1, text + from, size);
      if (slot && slot->first_container == UINT32_MAX)
        slot->first_container = static_cast<std::uint32_t>(row);
    }
  }
}

bool KeywordIndex::contained_earlier(std::size_t row) const {
  const Slot* slot = find(own_hash_[row], text_of(row), length_of(row));
  return slot && slot->first_container < row;
}

}  // namespace yanzhou
