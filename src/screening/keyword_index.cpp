#include "screening/keyword_index.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <string_view>
#include <utility>

#include "base/parallel_pieces.h"
#include "base/utf8.h"

namespace yanzhou {
namespace {

constexpr std::uint64_t kHashBase = 0x100000001B3ULL;
constexpr std::uint64_t kMixer = 0x9E3779B97F4A7C15ULL;
constexpr int kPairBits = 16;              // the first-two-characters set: 8 KiB, in the nearest cache
constexpr std::size_t kAhead = 16;         // rows ahead whose slot is fetched while one is handled
constexpr std::size_t kRowsAPiece = 4096;  // rows taken at a time by a thread

// The polynomial hash's low bits depend only on low bits of its input; the product's upper bits spread
// every bit, and the filter and the slots take their places from those.
std::uint64_t mixed(std::uint64_t hash) {
  return hash * kMixer;
}

std::size_t pair_bit(std::uint32_t first, std::uint32_t second) {
  return static_cast<std::size_t>(((std::uint64_t{first} << 32 | second) * kMixer) >> (64 - kPairBits));
}

// The code points of a text (an invalid byte stands for itself, above the Unicode range) written from
// `out` on, when `out` is given; returns how many, and tells whether the text holds CR or LF.
std::size_t code_points(std::string_view text, std::uint32_t* out, bool& line_break) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) {
    std::size_t n = utf8_sequence_length(text, pos);
    std::uint32_t cp = 0;
    if (n == 0) {
      cp = 0x110000u + static_cast<unsigned char>(text[pos]);
      n = 1;
    } else {
      auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(text[pos + i]));
      };
      cp = n == 1   ? byte(0)
           : n == 2 ? ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F)
           : n == 3 ? ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F)
                    : ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
                          (byte(3) & 0x3F);
    }
    line_break |= cp == '\r' || cp == '\n';
    if (out) out[count] = cp;
    pos += n;
  }
  return count;
}

// One step of the substring hash; the hash of a span is never 0 (| 1), so 0 marks an empty slot.
std::uint64_t extend(std::uint64_t hash, std::uint32_t point) {
  return hash * kHashBase + point + 1;
}

// A short keyword's code points as one number (each plus one, 21 bits apiece: code points and the bytes
// standing for themselves lie below 0x110100), so every short text has its own and none is 0.
std::uint64_t short_key_step(std::uint64_t key, std::uint32_t point, std::size_t size) {
  return key | (std::uint64_t{point} + 1) << (21 * (size - 1));
}

std::uint64_t short_key(const std::uint32_t* text, std::size_t length) {
  std::uint64_t key = 0;
  for (std::size_t k = 0; k < length; ++k) key = short_key_step(key, text[k], k + 1);
  return key;
}

}  // namespace

KeywordIndex::KeywordIndex(std::span<const std::string_view> keywords) {
  const std::size_t n = keywords.size();
  // The keywords decoded side by side in pieces of rows: counted first, so each is then written in its
  // place in one array (whose pages come into being on the threads that fill them).
  start_.assign(n + 1, 0);
  indexed_.assign(n, 1);
  for_each_piece(n, kRowsAPiece, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      bool line_break = false;
      start_[i + 1] = code_points(keywords[i], nullptr, line_break);
      indexed_[i] = !line_break;  // a keyword with a line break is found in the text itself
    }
  });
  for (std::size_t i = 0; i < n; ++i) start_[i + 1] += start_[i];
  points_ = std::make_unique_for_overwrite<std::uint32_t[]>(start_[n]);
  for_each_piece(n, kRowsAPiece, [&](std::size_t begin, std::size_t end) {
    bool line_break = false;
    for (std::size_t i = begin; i < end; ++i) code_points(keywords[i], points_.get() + start_[i], line_break);
  });
  all_indexed_ = std::find(indexed_.begin(), indexed_.end(), 0) == indexed_.end();
  std::size_t shorts = 0;
  for (std::size_t i = 0; i < n; ++i) shorts += is_short(i);
  std::size_t capacity = 16;
  while (capacity < 2 * (n - shorts)) capacity *= 2;
  slots_.resize(capacity);
  slot_shift_ = 64 - std::countr_zero(capacity);
  std::size_t short_capacity = 16;
  while (short_capacity < 2 * shorts) short_capacity *= 2;
  short_slots_.resize(short_capacity);
  short_shift_ = 64 - std::countr_zero(short_capacity);
  // Three bits in one word per keyword, about 8 bits per keyword in all: a million keywords take 1 MiB,
  // which stays in the core's own cache while every substring of every row is looked up in it.
  const std::size_t words = std::max<std::size_t>(capacity / 16, 64);
  filter_.assign(words, 0);
  filter_shift_ = 64 - std::countr_zero(words);
  starting_pairs_.assign((std::size_t{1} << kPairBits) / 64, 0);
  slot_of_.assign(n, 0);
  // A long keyword's hash, a short one's key.
  std::vector<std::uint64_t> hashes(n);
  for_each_piece(n, kRowsAPiece, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      if (is_short(i)) {
        hashes[i] = short_key(text_of(i), length_of(i));
        continue;
      }
      std::uint64_t hash = 0;
      for (std::size_t k = 0; k < length_of(i); ++k) hash = extend(hash, text_of(i)[k]);
      hashes[i] = hash | 1;
    }
  });
  // The slots of keywords a little further on are fetched while one is inserted.
  auto home = [&](std::size_t i) {
    return is_short(i) ? &short_slots_[mixed(hashes[i]) >> short_shift_]
                       : &slots_[mixed(hashes[i]) >> slot_shift_];
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(home(i + kAhead));
    if (!indexed_[i]) continue;
    if (is_short(i)) {
      insert_short(i, hashes[i]);
    } else {
      insert(i, hashes[i]);
    }
    note_shape(i);
  }
}

std::uint64_t KeywordIndex::filter_bits(std::uint64_t mix) {
  return (std::uint64_t{1} << ((mix >> 20) & 63)) | (std::uint64_t{1} << ((mix >> 26) & 63)) |
         (std::uint64_t{1} << ((mix >> 32) & 63));
}

bool KeywordIndex::may_hold(std::uint64_t hash) const {
  const std::uint64_t mix = mixed(hash);
  const std::uint64_t bits = filter_bits(mix);
  return (filter_[mix >> filter_shift_] & bits) == bits;
}

bool KeywordIndex::may_start(std::uint32_t first, std::uint32_t second) const {
  const std::size_t bit = pair_bit(first, second);
  return (starting_pairs_[bit / 64] >> (bit % 64)) & 1;
}

void KeywordIndex::insert(std::size_t row, std::uint64_t hash) {
  const std::uint32_t* text = text_of(row);
  const std::size_t length = length_of(row);
  const std::uint64_t mix = mixed(hash);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = mix >> slot_shift_;
  for (;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.hash == 0) break;
    if (slot.hash == hash && length_of(slot.row) == length &&
        std::equal(text, text + length, text_of(slot.row))) {
      slot_of_[row] = static_cast<std::uint32_t>(at);  // a repeat: the first row holds it
      return;
    }
  }
  slots_[at] = Slot{hash, static_cast<std::uint32_t>(row)};
  slot_of_[row] = static_cast<std::uint32_t>(at);
  filter_[mix >> filter_shift_] |= filter_bits(mix);
}

void KeywordIndex::insert_short(std::size_t row, std::uint64_t key) {
  const std::size_t mask = short_slots_.size() - 1;
  std::size_t at = mixed(key) >> short_shift_;
  while (short_slots_[at].hash != 0 && short_slots_[at].hash != key) at = (at + 1) & mask;
  if (short_slots_[at].hash == 0) short_slots_[at] = Slot{key, static_cast<std::uint32_t>(row)};
  slot_of_[row] = static_cast<std::uint32_t>(at);  // a repeat: the first row holds it
}

void KeywordIndex::note_shape(std::size_t row) {
  const std::uint32_t* text = text_of(row);
  const std::size_t length = length_of(row);
  if (length >= 2) {
    const std::size_t bit = pair_bit(text[0], text[1]);
    starting_pairs_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  if (length_used_.size() <= length) length_used_.resize(length + 1, false);
  length_used_[length] = true;
}

void KeywordIndex::mark_all_rows() {
  const std::size_t rows = slot_of_.size();
  for_each_piece(rows, kRowsAPiece, [&](std::size_t begin, std::size_t end) {
    ClaimQueue claims(*this);
    for (std::size_t row = begin; row < end; ++row) {
      if (row + kAhead < end) __builtin_prefetch(&own_slot(row + kAhead));
      // A row whose keyword is part of an earlier row's (a repeat, or one already found in a row walked
      // before) holds nothing that row does not: every container it would offer is already beaten.
      if (indexed_[row]) {
        Slot& own = own_slot(row);
        if (own.row != row ||
            std::atomic_ref<std::uint32_t>(own.first_container).load(std::memory_order_relaxed) < row)
          continue;
      }
      mark_row(row, claims);
    }
    claims.drain();
  });
}

void KeywordIndex::lower_container(Slot& slot, std::size_t row) {
  std::atomic_ref<std::uint32_t> container(slot.first_container);
  std::uint32_t seen = container.load(std::memory_order_relaxed);
  while (row < seen &&
         !container.compare_exchange_weak(seen, static_cast<std::uint32_t>(row), std::memory_order_relaxed)) {
  }
}

void KeywordIndex::ClaimQueue::push(std::uint64_t hash, const std::uint32_t* text, std::size_t length,
                                    std::size_t row) {
  __builtin_prefetch(&index_.slots_[mixed(hash) >> index_.slot_shift_]);
  if (count_ == kSize) {  // the oldest has waited longest
    const Claim& oldest = claims_[head_];
    index_.claim(oldest.hash, oldest.text, oldest.length, oldest.row);
    head_ = (head_ + 1) % kSize;
    --count_;
  }
  claims_[(head_ + count_) % kSize] = {hash, text, static_cast<std::uint32_t>(length),
                                       static_cast<std::uint32_t>(row)};
  ++count_;
}

void KeywordIndex::ClaimQueue::drain() {
  for (; count_ > 0; --count_, head_ = (head_ + 1) % kSize) {
    const Claim& oldest = claims_[head_];
    index_.claim(oldest.hash, oldest.text, oldest.length, oldest.row);
  }
}

void KeywordIndex::mark_row(std::size_t row, ClaimQueue& claims) {
  const std::uint32_t* text = text_of(row);
  const std::size_t length = length_of(row);
  const std::size_t longest = std::min(length, length_used_.empty() ? 0 : length_used_.size() - 1);
  for (std::size_t from = 0; from < length; ++from) {
    std::uint64_t hash = 0, key = 0;
    for (std::size_t size = 1; size <= longest && from + size <= length; ++size) {
      // No keyword starts with these two characters: none is longer than one here.
      if (size == 2 && !may_start(text[from], text[from + 1])) break;
      hash = extend(hash, text[from + size - 1]);
      if (size <= kShortest) key = short_key_step(key, text[from + size - 1], size);
      if (!length_used_[size]) continue;
      if (size == length) {
        if (indexed_[row]) lower_container(own_slot(row), row);  // the row's own keyword: its slot is known
      } else if (size <= kShortest) {
        claim_short(key, row);
      } else if (may_hold(hash | 1)) {
        claims.push(hash | 1, text + from, size, row);
      }
    }
  }
}

void KeywordIndex::claim(std::uint64_t hash, const std::uint32_t* text, std::size_t length, std::size_t row) {
  // A slot whose container is this row or an earlier one is left alone unread: whether or not its keyword
  // is this text, there is nothing to record (its keyword is never in a second slot).
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = mixed(hash) >> slot_shift_;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.hash == 0) return;
    if (slot.hash == hash &&
        std::atomic_ref<std::uint32_t>(slot.first_container).load(std::memory_order_relaxed) > row &&
        length_of(slot.row) == length && std::equal(text, text + length, text_of(slot.row))) {
      lower_container(slot, row);
      return;
    }
  }
}

void KeywordIndex::claim_short(std::uint64_t key, std::size_t row) {
  // Short keywords are few and their table small: read at once. The key is the text itself.
  const std::size_t mask = short_slots_.size() - 1;
  for (std::size_t at = mixed(key) >> short_shift_;; at = (at + 1) & mask) {
    Slot& slot = short_slots_[at];
    if (slot.hash == 0) return;
    if (slot.hash == key) {
      lower_container(slot, row);
      return;
    }
  }
}

bool KeywordIndex::contained_earlier(std::size_t row) const {
  // Rows are asked in order: the slot of a row a little further on is fetched while this one is answered.
  if (row + kAhead < slot_of_.size()) __builtin_prefetch(&own_slot(row + kAhead));
  return own_slot(row).first_container < row;
}

}  // namespace yanzhou
