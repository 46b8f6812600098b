#include "screening/keyword_index.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "base/parallel_pieces.h"
#include "base/utf8.h"

namespace yanzhou {
namespace {

constexpr std::uint64_t kHashBase = 0x100000001B3ULL;
constexpr std::uint64_t kMixer = 0x9E3779B97F4A7C15ULL;
constexpr int kPairBits = 16;  // the first-two-characters set: 8 KiB, in the nearest cache
constexpr std::size_t kPairWords = (std::size_t{1} << kPairBits) / 64;
constexpr std::size_t kAhead = 16;         // rows ahead whose slot is fetched while one is handled
constexpr std::size_t kRowsAPiece = 4096;  // rows taken at a time by a thread
// The long keywords' table is filled in parts side by side.
constexpr int kPartBits = 3;
constexpr std::size_t kParts = std::size_t{1} << kPartBits;

// The polynomial hash's low bits depend only on low bits of its input; the product's upper bits spread
// every bit, and the filter and the slots take their places from those.
std::uint64_t mixed(std::uint64_t hash) {
  return hash * kMixer;
}

std::size_t pair_bit(std::uint32_t first, std::uint32_t second) {
  return static_cast<std::size_t>(((std::uint64_t{first} << 32 | second) * kMixer) >> (64 - kPairBits));
}

// The code points of a text (an invalid byte stands for itself, above the Unicode range) written from
// `out` on; returns how many, and tells whether the text holds CR or LF. Keywords and rows are hashed and
// compared as these, so a substring found always begins and ends where characters do.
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
    out[count] = cp;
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
  const std::vector<std::uint64_t> hashes = decode(keywords);
  while ((std::size_t{kBands} << band_shift_) < hashes.size()) ++band_shift_;
  insert_long_keywords(hashes);
  insert_short_keywords(hashes);
}

std::vector<std::uint64_t> KeywordIndex::decode(std::span<const std::string_view> keywords) {
  const std::size_t n = keywords.size();
  // The keywords decoded side by side in pieces of rows, in one pass: each piece writes into its own
  // stretch of one array, as long as its keywords' bytes (no text has more code points than bytes). What
  // a piece leaves unused at its stretch's end is never touched, so it takes no memory.
  std::vector<std::size_t> piece_start((n + kRowsAPiece - 1) / kRowsAPiece + 1, 0);
  for (std::size_t i = 0; i < n; ++i) piece_start[i / kRowsAPiece + 1] += keywords[i].size();
  for (std::size_t p = 1; p < piece_start.size(); ++p) piece_start[p] += piece_start[p - 1];
  points_ = std::make_unique_for_overwrite<std::uint32_t[]>(piece_start.back());
  start_.resize(n);
  length_.resize(n);
  indexed_.resize(n);
  slot_of_.assign(n, 0);
  std::vector<std::uint64_t> hashes(n);  // a long keyword's hash, a short one's key
  starting_pairs_.assign(kPairWords, 0);
  std::mutex shapes_lock;
  for_each_piece(n, kRowsAPiece, [&](std::size_t begin, std::size_t end) {
    std::size_t at = piece_start[begin / kRowsAPiece];
    std::vector<std::uint64_t> pairs(kPairWords, 0);
    std::vector<std::uint8_t> lengths;
    for (std::size_t i = begin; i < end; ++i) {
      bool line_break = false;
      start_[i] = at;
      length_[i] = static_cast<std::uint32_t>(code_points(keywords[i], points_.get() + at, line_break));
      indexed_[i] = !line_break;  // a keyword with a line break is found in the text itself
      at += length_[i];
      if (indexed_[i]) note_shape(i, pairs, lengths);
      if (is_short(i)) {
        hashes[i] = short_key(text_of(i), length_of(i));
      } else {
        std::uint64_t hash = 0;
        for (std::size_t k = 0; k < length_of(i); ++k) hash = extend(hash, text_of(i)[k]);
        hashes[i] = hash | 1;
      }
    }
    std::lock_guard lock(shapes_lock);
    for (std::size_t w = 0; w < kPairWords; ++w) starting_pairs_[w] |= pairs[w];
    if (length_used_.size() < lengths.size()) length_used_.resize(lengths.size(), 0);
    for (std::size_t length = 0; length < lengths.size(); ++length) length_used_[length] |= lengths[length];
  });
  all_indexed_ = std::find(indexed_.begin(), indexed_.end(), 0) == indexed_.end();
  return hashes;
}

void KeywordIndex::insert_long_keywords(std::span<const std::uint64_t> hashes) {
  // The table is cut into parts by the top bits of a keyword's place, and the parts filled side by side,
  // each by one thread walking the rows in order (so the first row of a keyword is the one kept), its
  // probes wrapping within its part. The filters' words are cut along the same bits. A list whose
  // keywords crowd into one part (it takes a crafted one) is inserted in one part, on one thread.
  auto part_of = [&](std::size_t i) { return mixed(hashes[i]) >> (64 - kPartBits); };
  std::array<std::size_t, kParts> counts{};
  std::array<std::size_t, kBands> from_band{};  // long rows in each band, then in it and after it
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    if (!indexed_[i] || is_short(i)) continue;
    ++counts[part_of(i)];
    ++from_band[band_of(i)];
  }
  std::size_t total = 0;
  for (std::size_t count : counts) total += count;
  std::size_t capacity = 16;
  while (capacity < 2 * total) capacity *= 2;
  const bool balanced = *std::max_element(counts.begin(), counts.end()) * 8 <= capacity / kParts * 5;
  const std::size_t parts = balanced ? kParts : 1;
  // Each part's slots are made empty by the thread that fills the part.
  slots_.reset(static_cast<Slot*>(::operator new(capacity * sizeof(Slot))));
  slot_count_ = capacity;
  slot_shift_ = 64 - std::countr_zero(capacity);
  part_mask_ = capacity / parts - 1;
  // Each band's filter: three bits in one word per keyword first seen in that band or later, 16 to 32 bits
  // per long row in all (a million rows take 2 MiB, about a core's own cache, read for every substring of
  // every row).
  for (std::size_t b = kBands - 1; b > 0; --b) from_band[b - 1] += from_band[b];
  for (std::size_t b = 0; b < kBands; ++b) {
    std::size_t words = 64;
    while (words * 4 < from_band[b]) words *= 2;
    filters_[b].words.assign(words, 0);
    filters_[b].shift = 64 - std::countr_zero(words);
  }
  // The long rows by part, each part's in row order.
  std::array<std::size_t, kParts + 1> part_start{};
  for (std::size_t p = 0; p < parts; ++p)
    part_start[p + 1] = part_start[p] + (parts == 1 ? total : counts[p]);
  std::vector<std::uint32_t> rows_by_part(total);
  {
    std::array<std::size_t, kParts> fill{};
    for (std::size_t i = 0; i < hashes.size(); ++i) {
      if (!indexed_[i] || is_short(i)) continue;
      const std::size_t p = parts == 1 ? 0 : part_of(i);
      rows_by_part[part_start[p] + fill[p]++] = static_cast<std::uint32_t>(i);
    }
  }
  for_each_piece(parts, 1, [&](std::size_t part, std::size_t) {
    std::uninitialized_fill_n(slots_.get() + part * (part_mask_ + 1), part_mask_ + 1, Slot{});
    for (std::size_t k = part_start[part]; k < part_start[part + 1]; ++k) {
      // The slot of a row a little further on is fetched while this one is inserted.
      if (k + kAhead < part_start[part + 1])
        __builtin_prefetch(&slots_[mixed(hashes[rows_by_part[k + kAhead]]) >> slot_shift_]);
      insert(rows_by_part[k], hashes[rows_by_part[k]]);
    }
    // The keywords go to the filters in the order of their slots, which is nearly that of their words in
    // every filter: each filter is written from one end to the other.
    for (std::size_t at = part * (part_mask_ + 1); at < (part + 1) * (part_mask_ + 1); ++at) {
      if (slots_[at].hash == 0) continue;
      const std::uint64_t mix = mixed(slots_[at].hash);
      for (std::size_t b = 0; b <= band_of(slots_[at].row); ++b)
        filters_[b].words[mix >> filters_[b].shift] |= filter_bits(mix);
    }
  });
}

void KeywordIndex::insert_short_keywords(std::span<const std::uint64_t> hashes) {
  // Short keywords repeat a lot (a list of a million may hold a few thousand distinct ones): their table
  // grows with the distinct keys, so the walks find it in the nearest caches.
  resize_short_slots(16);
  short_bands_.assign(kBands * (std::size_t{1} << kShortBandBits) / 64, 0);
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    if (!indexed_[i] || !is_short(i)) continue;
    insert_short(i, hashes[i]);
  }
  // The table has its final size only now.
  for_each_piece(hashes.size(), kRowsAPiece, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i)
      if (indexed_[i] && is_short(i)) slot_of_[i] = static_cast<std::uint32_t>(short_slot_at(hashes[i]));
  });
}

// A long keyword's three bits in one word of a band's filter: a substring is turned away only when one of
// its three is not set, so never when it is a keyword the filter was given.
std::uint64_t KeywordIndex::filter_bits(std::uint64_t mix) {
  return (std::uint64_t{1} << ((mix >> 20) & 63)) | (std::uint64_t{1} << ((mix >> 26) & 63)) |
         (std::uint64_t{1} << ((mix >> 32) & 63));
}

bool KeywordIndex::may_hold(const Filter& filter, std::uint64_t hash) {
  const std::uint64_t mix = mixed(hash);
  const std::uint64_t bits = filter_bits(mix);
  return (filter.words[mix >> filter.shift] & bits) == bits;
}

std::size_t KeywordIndex::short_band_bit(std::size_t band, std::uint64_t key) {
  return band * (std::size_t{1} << kShortBandBits) + (mixed(key) >> (64 - kShortBandBits));
}

bool KeywordIndex::may_start(std::uint32_t first, std::uint32_t second) const {
  const std::size_t bit = pair_bit(first, second);
  return (starting_pairs_[bit / 64] >> (bit % 64)) & 1;
}

// A keyword takes the first slot of its probe that is empty or holds its own text: two keywords of one
// hash get a slot each, so a keyword is never in a second slot.
void KeywordIndex::insert(std::size_t row, std::uint64_t hash) {
  const std::uint32_t* text = text_of(row);
  const std::size_t length = length_of(row);
  std::size_t at = mixed(hash) >> slot_shift_;
  for (;; at = next_slot(at)) {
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
}

std::size_t KeywordIndex::short_slot_at(std::uint64_t key) const {
  const std::size_t mask = short_slots_.size() - 1;
  std::size_t at = mixed(key) >> short_shift_;
  while (short_slots_[at].hash != 0 && short_slots_[at].hash != key) at = (at + 1) & mask;
  return at;
}

void KeywordIndex::resize_short_slots(std::size_t capacity) {
  std::vector<Slot> old = std::exchange(short_slots_, std::vector<Slot>(capacity));
  short_shift_ = 64 - std::countr_zero(capacity);
  for (const Slot& slot : old)
    if (slot.hash != 0) short_slots_[short_slot_at(slot.hash)] = slot;
}

void KeywordIndex::insert_short(std::size_t row, std::uint64_t key) {
  std::size_t at = short_slot_at(key);
  if (short_slots_[at].hash != 0) return;  // a repeat: the first row holds it
  short_slots_[at] = Slot{key, static_cast<std::uint32_t>(row)};
  for (std::size_t b = 0; b <= band_of(row); ++b) {
    const std::size_t bit = short_band_bit(b, key);
    short_bands_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  if (2 * ++short_count_ > short_slots_.size()) resize_short_slots(2 * short_slots_.size());
}

void KeywordIndex::note_shape(std::size_t row, std::vector<std::uint64_t>& pairs,
                              std::vector<std::uint8_t>& lengths) const {
  const std::uint32_t* text = text_of(row);
  const std::size_t length = length_of(row);
  if (length >= 2) {
    const std::size_t bit = pair_bit(text[0], text[1]);
    pairs[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  if (lengths.size() <= length) lengths.resize(length + 1, 0);
  lengths[length] = 1;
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
  const std::size_t band = band_of(row);
  if (indexed_[row]) lower_container(own_slot(row), row);  // the row's own keyword: its slot is known
  if (length == 0) return;
  // Its substrings: shorter than the row, no longer than the longest keyword.
  const std::size_t longest = std::min(length - 1, length_used_.empty() ? 0 : length_used_.size() - 1);
  // The longer substrings are put to the filter a batch at a time: its words are then read side by side
  // instead of each waiting for the one before.
  struct Candidate {
    std::uint64_t hash;
    std::uint32_t from, size;
  };
  std::array<Candidate, 64> batch;
  std::size_t batched = 0;
  auto put_to_filter = [&] {
    std::uint64_t passed = 0;
    for (std::size_t k = 0; k < batched; ++k)
      passed |= std::uint64_t{may_hold(filters_[band], batch[k].hash)} << k;
    for (; passed != 0; passed &= passed - 1) {
      const Candidate& held = batch[std::countr_zero(passed)];
      claims.push(held.hash, text + held.from, held.size, row);
    }
    batched = 0;
  };
  for (std::size_t from = 0; from < length; ++from) {
    const std::uint32_t* piece = text + from;
    const std::size_t room = std::min(longest, length - from);
    std::uint64_t hash = 0, key = 0;
    std::size_t size = 1;
    for (; size <= std::min(room, kShortest); ++size) {
      // No keyword starts with these two characters: none is longer than one here.
      if (size == 2 && !may_start(piece[0], piece[1])) break;
      hash = extend(hash, piece[size - 1]);
      key = short_key_step(key, piece[size - 1], size);
      if (length_used_[size]) claim_short(key, row, band);
    }
    if (size <= kShortest) continue;  // the walk from here ended early
    for (; size <= room; ++size) {
      hash = extend(hash, piece[size - 1]);
      if (!length_used_[size]) continue;
      batch[batched++] = {hash | 1, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(size)};
      if (batched == batch.size()) put_to_filter();
    }
  }
  put_to_filter();
}

void KeywordIndex::claim(std::uint64_t hash, const std::uint32_t* text, std::size_t length, std::size_t row) {
  // A hash hit is confirmed by comparing the code points: a collision costs time, never a wrong answer. A
  // slot whose container is this row or an earlier one is left alone unread: whether or not its keyword
  // is this text, there is nothing to record (its keyword is never in a second slot).
  for (std::size_t at = mixed(hash) >> slot_shift_;; at = next_slot(at)) {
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

void KeywordIndex::claim_short(std::uint64_t key, std::size_t row, std::size_t band) {
  // Short keywords are few and their table small: read at once. The key is the text itself.
  const std::size_t bit = short_band_bit(band, key);
  if (!((short_bands_[bit / 64] >> (bit % 64)) & 1)) return;  // no short keyword first seen from here on
  Slot& slot = short_slots_[short_slot_at(key)];
  if (slot.hash != 0) lower_container(slot, row);
}

std::vector<std::uint8_t> KeywordIndex::rows_held_by_no_earlier_row() const {
  std::vector<std::uint8_t> kept(slot_of_.size(), 0);
  // A row is the first of at most one keyword: the threads write different bytes.
  auto keep = [&](const Slot& slot) {
    assert(slot.hash == 0 || slot.first_container <= slot.row);  // marked: its first row holds it
    if (slot.hash != 0 && slot.first_container >= slot.row) kept[slot.row] = 1;
  };
  for_each_piece(slot_count_, 65536, [&](std::size_t begin, std::size_t end) {
    for (std::size_t at = begin; at < end; ++at) keep(slots_[at]);
  });
  for (const Slot& slot : short_slots_) keep(slot);
  return kept;
}

// Why this is 去重's answer: 去重 removes row j when its keyword occurs in the text of every kept earlier
// keyword, each followed by CR LF. A keyword without CR or LF cannot span a separator, so it occurs in
// that text exactly when it is part of one kept earlier keyword. And "part of a kept earlier keyword"
// equals "part of any earlier keyword": a removed earlier keyword is itself part of a kept one before it.
// So the first row whose keyword holds it tells it all.
bool KeywordIndex::contained_earlier(std::size_t row) const {
  assert(indexed(row));
  // Rows are asked in order: the slot of a row a little further on is fetched while this one is answered.
  if (row + kAhead < slot_of_.size()) __builtin_prefetch(&own_slot(row + kAhead));
  return own_slot(row).first_container < row;
}

}  // namespace yanzhou
