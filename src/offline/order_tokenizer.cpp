#include "offline/order_tokenizer.h"

#include <algorithm>
#include <cassert>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "offline/streamed_file.h"

namespace yanzhou {
namespace {

// Bytes that change nothing but the start flags: outside quotes all but '"', ',', LF and '='; inside them
// all but '"' and '='.
constexpr std::array<bool, 256> ordinary_bytes(std::string_view specials) {
  std::array<bool, 256> ordinary{};
  ordinary.fill(true);
  for (char c : specials) ordinary[static_cast<unsigned char>(c)] = false;
  return ordinary;
}
constexpr std::array<bool, 256> kOrdinaryOutsideQuotes = ordinary_bytes("\",\n=");
constexpr std::array<bool, 256> kOrdinaryInQuotes = ordinary_bytes("\"=");

// The first byte from `i` on (before `limit`) that is not ordinary, or `limit`: sixteen bytes compared at a
// time, the rest one by one. `in_quotes`: only '"' and '=' count.
std::size_t skip_ordinary(std::string_view bytes, std::size_t i, std::size_t limit, bool in_quotes) {
#ifdef __SSE2__
  // In quotes only '"' and '=' count: the comma and line end places look for '"' again.
  const __m128i quote = _mm_set1_epi8('"'), equals = _mm_set1_epi8('=');
  const __m128i comma = _mm_set1_epi8(','), line = _mm_set1_epi8('\n');
  const __m128i comma_or_quote = in_quotes ? quote : comma, line_or_quote = in_quotes ? quote : line;
  for (; i + 16 <= limit; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, equals)),
        _mm_or_si128(_mm_cmpeq_epi8(chunk, comma_or_quote), _mm_cmpeq_epi8(chunk, line_or_quote)));
    if (const int mask = _mm_movemask_epi8(hits)) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  const bool* ordinary = in_quotes ? kOrdinaryInQuotes.data() : kOrdinaryOutsideQuotes.data();
  while (i < limit && ordinary[static_cast<unsigned char>(bytes[i])]) ++i;
  return i;
}

// How often a read file's parsed bytes are given back.
constexpr std::size_t kReleaseEvery = 4 << 20;

}  // namespace

OrderTokenizer::OrderTokenizer(std::string_view bytes, StreamedFile* file, std::size_t skipped,
                               std::optional<OrderStart> start)
    : bytes_(bytes), file_(file), skipped_(skipped) {
  if (start) {  // the state right behind an order's "="
    // A guessed start is an "=" of the bytes (only checked where they are all in memory: a file's bytes
    // before the start are never filled in).
    assert(start->at < bytes_.size());
    assert(file_ || bytes_[start->at] == '=');
    assert(file_ || !start->in_quotes || (start->at > 0 && bytes_[start->at - 1] == '"'));
    next_ = start->at + 1;
    scan_.in_quotes = start->in_quotes;
    scan_.in_order = true;
    scan_.field_start_pos = next_;
    scan_.field_start = !scan_.in_quotes;
  }
  released_ = next_;
  if (file_) file_->start_at(skipped_ + next_);
  loaded_ = file_ ? file_->load_to(skipped_ + next_ + 1) - skipped_ : bytes_.size();
}

// A run of ordinary bytes only ends a field's or a quote's start: skipped at once (within the bytes filled
// in, one short of them, as a quote looks at the byte behind it). Past the last field kept, only quotes
// and the next order matter: commas and line ends are skipped too, a field start left behind the last of
// them (a quote may open a field there). Returns where the run ends (`i` when there is none).
inline std::size_t OrderTokenizer::skip_ordinary_run(std::size_t i, Scan& scan) const {
  const std::size_t limit = std::min(bytes_.size(), loaded_ - 1);
  const bool rest_of_order = scan.in_order && !scan.in_quotes && scan.field >= fields_.size();
  const std::size_t run_end = skip_ordinary(bytes_, i, limit, scan.in_quotes || rest_of_order);
  if (run_end > i) {
    scan.field_start = rest_of_order && (bytes_[run_end - 1] == ',' || bytes_[run_end - 1] == '\n');
    scan.first_in_quotes = false;
  }
  return run_end;
}

// `end`: where the field's bytes end; `order_end`: the field is the last of its order.
inline void OrderTokenizer::close_field(std::size_t end, bool order_end, Scan& scan) {
  if (scan.in_order && scan.field < fields_.size()) {
    assert(scan.field_start_pos <= end && end <= bytes_.size());
    std::string_view text = bytes_.substr(scan.field_start_pos, end - scan.field_start_pos);
    // The line end before the next order belongs to no field (it would break the table's exported lines).
    while (order_end && !text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    fields_[scan.field] = text;
  }
  ++scan.field;
  scan.field_start_pos = end + 1;
}

OrderTokenizer::Stop OrderTokenizer::next() {
  const std::size_t size = bytes_.size();
  assert(next_ <= size);
  Scan scan = scan_;
  for (std::size_t i = next_;; ++i) {
    // The end of the bytes is read as an "=" below, which returns: the loop never runs past it.
    assert(i <= size);
    if (i + 1 >= loaded_ && loaded_ < size) {
      next_ = i;
      scan_ = scan;
      return Stop::need_bytes;
    }
    // Byte i, and the one behind it that a quote looks at, are filled in.
    assert(i + 1 < loaded_ || loaded_ == size);
    if (const std::size_t run_end = skip_ordinary_run(i, scan); run_end > i) {
      i = run_end - 1;
      continue;
    }
    const char c = i < size ? bytes_[i] : '=';  // the end of the file ends the last order
    const bool at_field_start = scan.field_start;
    const bool quote_start = scan.first_in_quotes;
    scan.field_start = false;
    scan.first_in_quotes = false;
    if (scan.in_quotes && i < size) {
      if (c == '"') {
        if (i + 1 < size && bytes_[i + 1] == '"') {
          ++i;  // "" is one quote of the text
        } else {
          scan.in_quotes = false;
        }
        continue;
      }
      if (c != '=' || !quote_start) continue;  // only an "=" right after the opening quote counts
    }
    if (c == '"' && at_field_start) {
      scan.in_quotes = true;
      scan.first_in_quotes = true;
    } else if (c == ',') {
      close_field(i, false, scan);
      scan.field_start = true;
    } else if (c == '\n') {
      scan.field_start = true;
    } else if (c == '=') {
      close_field(quote_start ? i - 1 : i, true, scan);  // the opening quote belongs to the next order
      at_ = i;
      next_ = i + 1;
      scan_ = scan;
      return Stop::order_start;
    }
  }
}

void OrderTokenizer::fill_more() {
  assert(file_ && loaded_ < bytes_.size());
  loaded_ = file_->load_to(skipped_ + next_ + 2) - skipped_;
  // next() reads on from where it stopped without asking again.
  assert(next_ + 1 < loaded_ || loaded_ == bytes_.size());
}

void OrderTokenizer::begin_order() {
  assert(!at_end() && next_ == at_ + 1);
  scan_.in_order = true;
  fields_.fill({});
  scan_.field = 0;
  scan_.field_start_pos = at_ + 1;
  if (file_ && at_ - released_ >= kReleaseEvery) {  // the orders before this one are parsed
    file_->release(skipped_ + released_, skipped_ + at_);
    released_ = at_;
  }
  scan_.field_start = !scan_.in_quotes;
}

}  // namespace yanzhou
