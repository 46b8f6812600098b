#include "offline/order_parser.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <string>

#include "base/charset.h"
#include "base/gb18030_pairs.h"
#include "base/numbers.h"
#include "base/utf8.h"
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

// What one order's row costs the table as its memory goes: the row's own bookkeeping and its place in
// the table's index of identities, and the one buffer of its packed cells (lengths and texts) with the
// allocator's header and rounding.
std::size_t order_row_cost(std::span<const std::string_view> cells) {
  std::size_t packed = 0;
  for (std::string_view cell : cells) packed += cell.size() + 1 + cell.size() / 128;
  return sizeof(ResultTable::Row) + sizeof(std::int32_t) +
         std::max<std::size_t>(32, (packed + 8 + 15) / 16 * 16);
}

// The fields of an order that are listed, by their place in the order.
constexpr std::size_t kOrderNumberField = 0, kBuyerField = 1, kPaidField = 8, kStatusField = 10;
static_assert(kStatusField < OrderTokenizer::kKeptFields);

// The later starts lie behind the stretch's own start, each behind the one before, all within the bytes.
[[maybe_unused]] bool later_starts_in_order(const OrderStretch& stretch) {
  std::optional<std::size_t> before;
  if (stretch.start) before = stretch.start->at;
  for (const OrderStart& later : stretch.later) {
    if ((before && later.at <= *before) || later.at >= stretch.bytes.size()) return false;
    before = later.at;
  }
  return true;
}

// Parses one stretch: the orders its tokenizer cuts listed (as far as the caps allow) and summed up, and
// the chain told which later starts it passed and which one it ended at.
class StretchParser {
 public:
  StretchParser(const OrderStretch& stretch, ResultTable* table, std::vector<PackedCells>* rows,
                bool keep_amounts);
  StretchParser(const StretchParser&) = delete;
  StretchParser& operator=(const StretchParser&) = delete;

  ParsedOrders run();

 private:
  // A status is one of a few texts: each is decoded, and the statuses it holds found, once.
  struct KnownStatus {
    std::string raw, text;
    unsigned holds = 0;  // bit s: the text holds kOrderStatuses[s]
  };
  const KnownStatus& status_of(std::string_view raw);
  bool list_order(const OrderTokenizer::Fields& fields);
  void count_order(unsigned holds, std::string_view amount);
  std::size_t table_budget() const;
  void publish();
  bool ends_here(std::size_t at, bool in_quotes);
  void pass_later();
  bool let_go_if_dropped();
  bool stop_asked() const { return stretch_.stopped && *stretch_.stopped && (*stretch_.stopped)(); }

  const OrderStretch& stretch_;
  ResultTable* const table_;
  std::vector<PackedCells>* rows_;  // the orders not yet handed on: `batch_` when they go to `table_`
  const bool keep_amounts_;
  FieldDecoder decode_;
  OrderTokenizer tokens_;
  ParsedOrders parsed_;
  std::vector<KnownStatus> statuses_;
  KnownStatus unlisted_;  // past the few kept
  std::vector<PackedCells> batch_;
  std::string buyer_text_, number_text_, amount_text_;  // where decoded fields are made
  std::size_t table_bytes_ = 0;                         // what the orders listed cost the table
  const std::size_t first_later_;                       // the chain's index of stretch_.later[0]
  std::size_t next_later_ = 0;                          // the later start the stretch reaches next
};

StretchParser::StretchParser(const OrderStretch& stretch, ResultTable* table, std::vector<PackedCells>* rows,
                             bool keep_amounts)
    : stretch_(stretch),
      table_(table),
      rows_(table ? &batch_ : rows),
      keep_amounts_(keep_amounts),
      decode_(stretch.utf8),
      tokens_(stretch.bytes, stretch.file, stretch.skipped, stretch.start),
      first_later_(stretch.index == StretchChain::kFirst ? 0 : stretch.index + 1) {
  assert(later_starts_in_order(stretch));
  assert(stretch.table_bytes_per_byte > 0);
  assert(rows_);
}

ParsedOrders StretchParser::run() {
  for (;;) {
    if (tokens_.next() == OrderTokenizer::Stop::need_bytes) {
      if (let_go_if_dropped()) break;  // also between orders: a long quoted field may hold none
      tokens_.fill_more();
      continue;
    }
    if (tokens_.in_order() && !list_order(tokens_.fields())) break;
    if (!tokens_.at_end() && ends_here(tokens_.at(), tokens_.in_quotes())) {
      // The guessed start is this very order start: its orders, parsed from there, follow these.
      assert(stretch_.later[next_later_].at == tokens_.at() &&
             stretch_.later[next_later_].in_quotes == tokens_.in_quotes());
      parsed_.ended_at = next_later_;
      if (stretch_.chain) stretch_.chain->ended(stretch_.index, first_later_ + next_later_);
      break;
    }
    if (let_go_if_dropped() || tokens_.at_end() || stop_asked()) break;
    tokens_.begin_order();
  }
  // Ended without reaching a later start in its state: every start behind it is passed.
  if (!parsed_.ended_at && !parsed_.dropped) {
    while (next_later_ < stretch_.later.size()) pass_later();
    // Its orders are let go at once when they will not count.
    if (stretch_.chain && stretch_.index != StretchChain::kFirst) stretch_.chain->await(stretch_.index);
    let_go_if_dropped();
  }
  if (table_) publish();
  assert(parsed_.summary.orders <= kMaxOrderRows);
  assert(!keep_amounts_ || parsed_.holds.size() == parsed_.summary.orders);
  return std::move(parsed_);
}

const StretchParser::KnownStatus& StretchParser::status_of(std::string_view raw) {
  for (const KnownStatus& known : statuses_)
    if (known.raw == raw) return known;
  const bool keep = statuses_.size() < 16 && raw.size() <= 64;
  KnownStatus& status = keep ? statuses_.emplace_back() : unlisted_;
  status.raw = raw;
  std::string made;
  status.text = decode_(raw, made);
  status.holds = 0;
  for (std::size_t s = 0; s < kOrderStatuses.size(); ++s)
    if (status.text.find(kOrderStatuses[s]) != std::string::npos) status.holds |= 1u << s;
  return status;
}

// Lists the order unless it passes a cap: then the stretch ends before it.
bool StretchParser::list_order(const OrderTokenizer::Fields& fields) {
  OrderSummary& summary = parsed_.summary;
  if (summary.orders >= kMaxOrderRows) {
    parsed_.capped = OrderCap::rows;
    return false;
  }
  const KnownStatus& status = status_of(fields[kStatusField]);
  const std::string_view amount = decode_(fields[kPaidField], amount_text_);
  namespace c = columns::orders;
  std::array<char, 24> number;
  std::array<std::string_view, c::kCount> row{};
  row[c::kNumber] = order_number_text(stretch_.first_number + summary.orders, number);
  row[c::kBuyer] = decode_(fields[kBuyerField], buyer_text_);
  row[c::kOrderNumber] = decode_(fields[kOrderNumberField], number_text_);
  row[c::kPaid] = amount;
  row[c::kStatus] = status.text;
  table_bytes_ += order_row_cost(row);
  if (table_bytes_ > table_budget()) {
    parsed_.capped = OrderCap::bytes;
    return false;
  }
  count_order(status.holds, amount);
  rows_->emplace_back(std::span<const std::string_view>(row));
  if (table_ && rows_->size() == kSliceRows) publish();
  ++summary.orders;
  assert(summary.orders <= kMaxOrderRows);
  return true;
}

// The statuses an order holds (and its amount, when it holds one) kept when asked; its amount added to
// the sum of each.
void StretchParser::count_order(unsigned holds, std::string_view amount) {
  OrderSummary& summary = parsed_.summary;
  if (keep_amounts_) parsed_.holds.push_back(static_cast<unsigned char>(holds));
  if (holds == 0) return;
  const double paid = read_number(amount);
  for (std::size_t s = 0; s < kOrderStatuses.size(); ++s) {
    if (!(holds & (1u << s))) continue;
    ++summary.counts[s];
    summary.sums[s] += paid;
  }
  if (keep_amounts_) parsed_.paid.push_back(paid);
}

// What the stretch's orders may cost the table: the bytes per byte from where it starts to the later
// start it reaches next (or the end), at least the allowance.
std::size_t StretchParser::table_budget() const {
  const std::span<const OrderStart> later = stretch_.later;
  const std::size_t reached = next_later_ < later.size() ? later[next_later_].at : stretch_.bytes.size();
  const std::size_t from = stretch_.start ? stretch_.start->at : 0;
  assert(from <= reached);
  const std::size_t spanned = reached - from;
  const std::size_t per_byte = stretch_.table_bytes_per_byte;
  return std::max(stretch_.table_allowance, spanned > SIZE_MAX / per_byte ? SIZE_MAX : spanned * per_byte);
}

void StretchParser::publish() {
  {
    auto locked = table_->lock_after_waiters();
    locked.append_rows(batch_);
  }
  batch_.clear();
}

// Where the stretch ends: the first later start reached in exactly its state. A later start passed, or
// reached in another state, was a wrong guess; the next one is watched for.
bool StretchParser::ends_here(std::size_t at, bool in_quotes) {
  const std::span<const OrderStart> later = stretch_.later;
  while (next_later_ < later.size() && later[next_later_].at < at) pass_later();
  if (next_later_ == later.size() || later[next_later_].at != at) return false;
  if (later[next_later_].in_quotes == in_quotes) return true;
  pass_later();
  return false;
}

void StretchParser::pass_later() {
  if (stretch_.chain) stretch_.chain->passed(stretch_.index, first_later_ + next_later_);
  ++next_later_;
}

// A wrong guess: nothing parsed here counts.
bool StretchParser::let_go_if_dropped() {
  if (!stretch_.chain || stretch_.index == StretchChain::kFirst || !stretch_.chain->dropped(stretch_.index))
    return false;
  parsed_ = ParsedOrders{};
  parsed_.dropped = true;
  if (rows_) std::vector<PackedCells>().swap(*rows_);
  return true;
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
  return StretchParser(stretch, table, rows, keep_amounts).run();
}

}  // namespace yanzhou
