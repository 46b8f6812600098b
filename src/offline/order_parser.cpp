#include "offline/order_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <string>

#include "base/charset.h"
#include "base/gb18030_pairs.h"
#include "base/numbers.h"
#include "base/utf8.h"
#include "offline/streamed_file.h"
#include "tables/columns/orders.h"
#include "tables/sliced_pass.h"

namespace yanzhou {
namespace {

// Turns field bytes into the program's text: quotes removed, GB18030 decoded (ASCII as it is). The text is
// the field's own bytes when they need neither, else it is made in `scratch`.
class FieldDecoder {
 public:
  explicit FieldDecoder(bool utf8) : utf8_(utf8), converter_("UTF-8", "GB18030") {}

  std::string_view operator()(std::string_view raw, std::string& scratch) {
    // A field quoted whole ("123") is its inside.
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
      const std::string_view inside = raw.substr(1, raw.size() - 2);
      if (plain(inside)) return inside;
    }
    bool quoted = false, ascii = true;
    for (char c : raw) {
      quoted = quoted || c == '"';
      ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (!quoted && ascii) return raw;
    std::string_view text = raw;  // without its quotes
    if (quoted) {
      unquoted_.clear();
      for (char c : raw)
        if (c != '"') unquoted_.push_back(c);
      text = unquoted_;
    }
    scratch.clear();
    if (ascii) {
      scratch = text;
    } else if (utf8_) {
      scratch = to_valid_utf8(text);
    } else if (!pairs_.decode(text, scratch)) {
      converter_.run(text, "\xEF\xBF\xBD", 1, scratch);
    }
    return scratch;
  }

 private:
  // ASCII without quotes: the text as it stands.
  static bool plain(std::string_view raw) {
    bool plain = true;
    for (char c : raw) plain = plain && c != '"' && static_cast<unsigned char>(c) < 0x80;
    return plain;
  }

  bool utf8_;
  const Gb18030Pairs& pairs_ = Gb18030Pairs::table();
  IconvConverter converter_;
  std::string unquoted_;
};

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

// What one order's row costs the table as its memory goes: the row's own bookkeeping and its place in
// the table's index of identities, and the one buffer of its packed cells (lengths and texts) with the
// allocator's header and rounding.
std::size_t order_row_cost(std::span<const std::string_view> cells) {
  std::size_t packed = 0;
  for (std::string_view cell : cells) packed += cell.size() + 1 + cell.size() / 128;
  return sizeof(ResultTable::Row) + sizeof(std::int32_t) +
         std::max<std::size_t>(32, (packed + 8 + 15) / 16 * 16);
}

}  // namespace

std::size_t least_order_row_cost() {
  return order_row_cost({});
}

std::string_view order_number_text(std::size_t number, std::array<char, 24>& buffer) {
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number).ptr;
  return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

ParsedOrders parse_orders(const OrderStretch& stretch, ResultTable* table, std::vector<PackedCells>* rows,
                          bool keep_amounts) {
  const std::string_view bytes = stretch.bytes;
  StreamedFile* const file = stretch.file;
  const std::size_t skipped = stretch.skipped;
  FieldDecoder decode(stretch.utf8);
  ParsedOrders parsed;
  OrderSummary& summary = parsed.summary;

  // The bytes are read as they are: '"', '=' and ',' are ASCII, and no GBK or UTF-8 character holds them.
  std::array<std::string_view, 11> fields;
  std::size_t field = 0;
  std::size_t field_start_pos = 0;
  bool in_quotes = false;
  bool in_order = false;  // the title before the first "=" is no order
  // A status is one of a few texts: each is decoded, and the statuses it holds found, once.
  struct KnownStatus {
    std::string raw, text;
    unsigned holds = 0;  // bit s: the text holds kOrderStatuses[s]
  };
  std::vector<KnownStatus> statuses;
  KnownStatus unlisted;  // past the few kept
  auto status_of = [&](std::string_view raw) -> const KnownStatus& {
    for (const KnownStatus& known : statuses)
      if (known.raw == raw) return known;
    const bool keep = statuses.size() < 16 && raw.size() <= 64;
    KnownStatus& status = keep ? statuses.emplace_back() : unlisted;
    status.raw = raw;
    std::string made;
    status.text = decode(raw, made);
    status.holds = 0;
    for (std::size_t s = 0; s < kOrderStatuses.size(); ++s)
      if (status.text.find(kOrderStatuses[s]) != std::string::npos) status.holds |= 1u << s;
    return status;
  };
  std::vector<PackedCells> batch;  // the orders not yet in `table`
  if (table) rows = &batch;
  auto publish = [&] {
    table->lock_after_waiters().append_rows(batch);
    batch.clear();
  };
  std::string buyer_text, number_text, amount_text;  // where decoded fields are made
  std::size_t table_bytes = 0;                       // what the orders listed cost the table
  std::size_t next_later = 0;                        // the later start the stretch reaches next
  // Lists the order unless it passes a cap: then the stretch ends before it.
  auto finish_order = [&] {
    if (summary.orders >= kMaxOrderRows) {
      parsed.capped = OrderCap::rows;
      return false;
    }
    const KnownStatus& status = status_of(fields[10]);
    const std::string_view amount = decode(fields[8], amount_text);
    namespace c = columns::orders;
    std::array<char, 24> number;
    std::array<std::string_view, c::kCount> row{};
    row[c::kNumber] = order_number_text(stretch.first_number + summary.orders, number);
    row[c::kBuyer] = decode(fields[1], buyer_text);
    row[c::kOrderNumber] = decode(fields[0], number_text);
    row[c::kPaid] = amount;
    row[c::kStatus] = status.text;
    const std::size_t reached =
        next_later < stretch.later.size() ? stretch.later[next_later].at : bytes.size();
    const std::size_t spanned = reached - (stretch.start ? stretch.start->at : 0);
    const std::size_t budget =
        std::max(stretch.table_allowance, spanned > SIZE_MAX / stretch.table_bytes_per_byte
                                              ? SIZE_MAX
                                              : spanned * stretch.table_bytes_per_byte);
    table_bytes += order_row_cost(row);
    if (table_bytes > budget) {
      parsed.capped = OrderCap::bytes;
      return false;
    }
    if (keep_amounts) parsed.holds.push_back(static_cast<unsigned char>(status.holds));
    if (status.holds != 0) {
      const double paid = read_number(amount);
      for (std::size_t s = 0; s < kOrderStatuses.size(); ++s) {
        if (!(status.holds & (1u << s))) continue;
        ++summary.counts[s];
        summary.sums[s] += paid;
      }
      if (keep_amounts) parsed.paid.push_back(paid);
    }
    rows->emplace_back(std::span<const std::string_view>(row));
    if (table && rows->size() == kSliceRows) publish();
    ++summary.orders;
    return true;
  };
  // `end`: where the field's bytes end; `order_end`: the field is the last of its order.
  auto close_field = [&](std::size_t end, bool order_end) {
    if (in_order && field < fields.size()) {
      std::string_view text = bytes.substr(field_start_pos, end - field_start_pos);
      // The line end before the next order belongs to no field (it would break the table's exported lines).
      while (order_end && !text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
      fields[field] = text;
    }
    ++field;
    field_start_pos = end + 1;
  };
  // Where the stretch ends: the first later start reached in exactly its state. A later start passed, or
  // reached in another state, was a wrong guess; the next one is watched for.
  const std::size_t first_later = stretch.index == StretchChain::kFirst ? 0 : stretch.index + 1;
  auto pass_later = [&] {
    if (stretch.chain) stretch.chain->passed(stretch.index, first_later + next_later);
    ++next_later;
  };
  auto ends_here = [&](std::size_t at) {
    while (next_later < stretch.later.size() && stretch.later[next_later].at < at) pass_later();
    if (next_later == stretch.later.size() || stretch.later[next_later].at != at) return false;
    if (stretch.later[next_later].in_quotes == in_quotes) return true;
    pass_later();
    return false;
  };
  // A wrong guess: nothing parsed here counts.
  auto dropped = [&] {
    if (!stretch.chain || stretch.index == StretchChain::kFirst || !stretch.chain->dropped(stretch.index))
      return false;
    parsed = ParsedOrders{};
    parsed.dropped = true;
    if (rows) std::vector<PackedCells>().swap(*rows);
    return true;
  };
  // A double quote opens a quoted field only at the start of a field (or of a line); inside one, "" is a
  // quote of the text and a lone quote closes it. A quote anywhere else is an ordinary character. An "="
  // right after the opening quote still starts an order.
  bool field_start = true;
  bool first_in_quotes = false;
  std::size_t from = 0;
  if (stretch.start) {  // the state right behind an order's "="
    from = stretch.start->at + 1;
    in_quotes = stretch.start->in_quotes;
    in_order = true;
    field_start_pos = from;
    field_start = !in_quotes;
  }
  std::size_t released = from;
  if (file) file->start_at(skipped + from);
  std::size_t loaded = file ? file->load_to(skipped + from + 1) - skipped : bytes.size();  // bytes filled in
  for (std::size_t i = from; i <= bytes.size(); ++i) {
    if (i + 1 >= loaded && loaded < bytes.size()) {
      if (dropped()) break;  // also between orders: a long quoted field may hold none
      loaded = file->load_to(skipped + i + 2) - skipped;
    }
    // A run of ordinary bytes only ends a field's or a quote's start: skipped at once (within the bytes
    // filled in, one short of them, as a quote looks at the byte behind it). Past the last field kept,
    // only quotes and the next order matter: commas and line ends are skipped too, a field start left
    // behind the last of them (a quote may open a field there).
    const std::size_t limit = std::min(bytes.size(), loaded - 1);
    const bool rest_of_order = in_order && !in_quotes && field >= fields.size();
    if (const std::size_t next = skip_ordinary(bytes, i, limit, in_quotes || rest_of_order); next > i) {
      field_start = rest_of_order && (bytes[next - 1] == ',' || bytes[next - 1] == '\n');
      first_in_quotes = false;
      i = next - 1;
      continue;
    }
    char c = i < bytes.size() ? bytes[i] : '=';  // the end of the file ends the last order
    bool at_field_start = field_start;
    bool quote_start = first_in_quotes;
    field_start = false;
    first_in_quotes = false;
    if (in_quotes && i < bytes.size()) {
      if (c == '"') {
        if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
          ++i;  // "" is one quote of the text
        } else {
          in_quotes = false;
        }
        continue;
      }
      if (c != '=' || !quote_start) continue;
    }
    if (c == '"' && at_field_start) {
      in_quotes = true;
      first_in_quotes = true;
    } else if (c == ',') {
      close_field(i, false);
      field_start = true;
    } else if (c == '\n') {
      field_start = true;
    } else if (c == '=') {
      close_field(quote_start ? i - 1 : i, true);  // the opening quote belongs to the next order
      if (in_order && !finish_order()) break;
      if (i < bytes.size() && ends_here(i)) {
        parsed.ended_at = next_later;
        if (stretch.chain) stretch.chain->ended(stretch.index, first_later + next_later);
        break;
      }
      if (dropped() || i == bytes.size() || (stretch.stopped && *stretch.stopped && (*stretch.stopped)()))
        break;
      in_order = true;
      fields.fill({});
      field = 0;
      field_start_pos = i + 1;
      if (file && i - released >= kReleaseEvery) {  // the orders before this one are parsed
        file->release(skipped + released, skipped + i);
        released = i;
      }
      field_start = !in_quotes;
    }
  }
  // Ended without reaching a later start in its state: every start behind it is passed.
  if (!parsed.ended_at && !parsed.dropped) {
    while (next_later < stretch.later.size()) pass_later();
    // Its orders are let go at once when they will not count.
    if (stretch.chain && stretch.index != StretchChain::kFirst) stretch.chain->await(stretch.index);
    dropped();
  }
  if (table) publish();
  return parsed;
}

}  // namespace yanzhou
