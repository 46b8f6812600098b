#pragma once
// The index behind 去重: which keywords of a list occur inside which rows. It keeps, for each distinct
// keyword, the first row whose keyword contains it, the lowest found by walking the substrings of every
// row: all 去重 needs to know (contained_earlier tells why). Keywords holding CR or LF are left to the
// literal text (they are rare). Substrings are looked up by a polynomial hash over code points, keywords
// of up to three code points by the code points themselves in a small table of their own; small filters
// turn most substrings away before a table is read.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yanzhou {

class KeywordIndex {
 public:
  explicit KeywordIndex(std::span<const std::string_view> keywords);

  // Finds for every indexed keyword the first row whose keyword holds it. The rows are walked on several
  // threads, each keeping the lowest row found for a keyword, so the order of the walk does not matter.
  void mark_all_rows();
  // Whether the keyword of `row` (one without CR or LF) is part of an earlier row's keyword; after
  // mark_all_rows.
  bool contained_earlier(std::size_t row) const;
  // For every row, 1 when it is the first row of its keyword and no earlier row holds that keyword: what
  // contained_earlier answers for all rows at once, read from the tables in their order; after
  // mark_all_rows.
  std::vector<std::uint8_t> rows_held_by_no_earlier_row() const;
  // Whether the keyword of `row` is in the index: it holds no CR or LF.
  bool indexed(std::size_t row) const { return indexed_[row] != 0; }
  bool all_indexed() const { return all_indexed_; }

 private:
  struct Slot {
    std::uint64_t hash = 0;                      // 0: empty
    std::uint32_t row = 0;                       // the first row with this keyword
    std::uint32_t first_container = UINT32_MAX;  // lowered by the marking threads through atomic_ref
  };

  std::size_t length_of(std::size_t row) const { return length_[row]; }
  // Keywords of one to kShortest code points are kept apart, by their text rather than a hash.
  static constexpr std::size_t kShortest = 3;
  bool is_short(std::size_t row) const { return length_of(row) >= 1 && length_of(row) <= kShortest; }
  // The slot of an indexed row's keyword.
  Slot& own_slot(std::size_t row) {
    return is_short(row) ? short_slots_[slot_of_[row]] : slots_[slot_of_[row]];
  }
  const Slot& own_slot(std::size_t row) const {
    return is_short(row) ? short_slots_[slot_of_[row]] : slots_[slot_of_[row]];
  }
  const std::uint32_t* text_of(std::size_t row) const { return points_.get() + start_[row]; }
  // A claim from a row at or after a keyword's first row changes nothing: that row holds the keyword
  // itself. So the rows fall into bands, and a row's substrings are put to its band's filters, which know
  // only the keywords first seen in that band or later.
  static constexpr std::size_t kBands = 8;
  std::size_t band_of(std::size_t row) const { return row >> band_shift_; }
  struct Filter {
    std::vector<std::uint64_t> words;  // a power of two
    int shift = 0;
  };
  static std::uint64_t filter_bits(std::uint64_t mix);
  static bool may_hold(const Filter& filter, std::uint64_t hash);  // false: no keyword has this hash
  // Short keywords' band filters: a bit per hashed key, kBands of them one after another. Like the long
  // keywords' filters, they never turn away a keyword they were given: a false pass costs time only.
  static constexpr int kShortBandBits = 16;
  static std::size_t short_band_bit(std::size_t band, std::uint64_t key);
  bool may_start(std::uint32_t first, std::uint32_t second) const;
  // Substrings that passed the filter, waiting a little while their slots are fetched: the slot table is
  // far larger than the caches, and reading a slot at once would wait for memory each time.
  class ClaimQueue {
   public:
    explicit ClaimQueue(KeywordIndex& index) : index_(index) {}
    void push(std::uint64_t hash, const std::uint32_t* text, std::size_t length, std::size_t row);
    void drain();

   private:
    struct Claim {
      std::uint64_t hash;
      const std::uint32_t* text;
      std::uint32_t length, row;
    };
    static constexpr std::size_t kSize = 16;  // a power of two
    KeywordIndex& index_;
    std::array<Claim, kSize> claims_{};
    std::size_t head_ = 0, count_ = 0;
  };
  void mark_row(std::size_t row, ClaimQueue& claims);
  void claim(std::uint64_t hash, const std::uint32_t* text, std::size_t length, std::size_t row);
  static void lower_container(Slot& slot, std::size_t row);
  // Decodes the keywords into points_, notes their shapes and returns each one's hash (a short one's key).
  std::vector<std::uint64_t> decode(std::span<const std::string_view> keywords);
  void insert_long_keywords(std::span<const std::uint64_t> hashes);
  void insert_short_keywords(std::span<const std::uint64_t> hashes);
  void insert(std::size_t row, std::uint64_t hash);
  // The slot probed after `at`: the next one within its part of the table.
  std::size_t next_slot(std::size_t at) const { return (at & ~part_mask_) | ((at + 1) & part_mask_); }
  void insert_short(std::size_t row, std::uint64_t key);
  std::size_t short_slot_at(std::uint64_t key) const;  // the key's slot, or the empty one it would take
  void resize_short_slots(std::size_t capacity);
  // Notes the row's first two characters and its length, the shapes the walks skip by.
  void note_shape(std::size_t row, std::vector<std::uint64_t>& pairs,
                  std::vector<std::uint8_t>& lengths) const;
  inline void claim_short(std::uint64_t key, std::size_t row, std::size_t band);

  std::unique_ptr<std::uint32_t[]> points_;  // every keyword's code points, piece of rows by piece
  std::vector<std::size_t> start_;           // where each keyword begins in points_
  std::vector<std::uint32_t> length_;        // and how many code points it has
  std::vector<std::uint32_t> slot_of_;       // the slot of each indexed row's keyword
  std::vector<std::uint8_t> indexed_;        // bytes, not bits: written side by side
  bool all_indexed_ = true;
  struct FreeSlots {
    void operator()(Slot* slots) const { ::operator delete(slots); }
  };
  std::unique_ptr<Slot[], FreeSlots> slots_;  // open addressing, a power of two, a part at most 5/8 full
  std::size_t slot_count_ = 0;
  int slot_shift_ = 0;
  std::size_t part_mask_ = 0;      // a part's slots less one: probing wraps within a part
  std::vector<Slot> short_slots_;  // the same for short keywords, their key in place of the hash
  int short_shift_ = 0;
  std::size_t short_count_ = 0;         // distinct short keywords
  int band_shift_ = 0;                  // a band's rows are a power of two
  std::array<Filter, kBands> filters_;  // of the long keywords, a band's each
  std::vector<std::uint64_t> short_bands_;
  std::vector<std::uint64_t> starting_pairs_;  // a bit per hashed pair of first characters
  std::vector<std::uint8_t> length_used_;      // some indexed keyword has this many code points
};

}  // namespace yanzhou
