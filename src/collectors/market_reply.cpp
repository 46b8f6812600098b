#include "collectors/market_reply.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string_view>

#include "base/numbers.h"
#include "base/text.h"
#include "base/utf8.h"
#include "collectors/risk_control.h"
#include "tables/columns/market.h"
#include "web/codecs.h"

namespace yanzhou {
namespace {

// A field as its pattern PREFIX.*?CLOSING reads it: the prefix, the key (the prefix up to its colon: where
// a field can start), the key's last letter (just before its closing quote) and the closing character.
struct Field {
  std::string_view prefix;
  std::string_view closing;
  std::string_view key;
  char last;
};

constexpr Field field(std::string_view prefix, std::string_view closing) {
  std::string_view key = prefix.substr(0, prefix.find(':') + 1);
  return {prefix, closing, key, key[key.size() - 3]};
}

constexpr std::array<Field, 8> kFields{{
    field(R"(keyword":")", "\""),
    field(R"(suv":)", ","),
    field(R"(shv":)", ","),
    field(R"("clickRate":)", ","),
    field(R"(tmClickRatio":)", ","),
    field(R"(onlineGoodsCnt":)", ","),
    field(R"("p4pAmt":)", ","),
    field(R"(payConvRate":)", ","),
}};

// For each byte, the fields whose key ends in it (bit f for field f).
constexpr std::array<unsigned char, 256> kFieldsEndingIn = [] {
  std::array<unsigned char, 256> table{};
  for (std::size_t f = 0; f < kFields.size(); ++f)
    table[static_cast<unsigned char>(kFields[f].last)] |= static_cast<unsigned char>(1u << f);
  return table;
}();

// The match with the first occurrences of the field's prefix and closing character removed.
std::string field_text(std::string match, const Field& field) {
  if (std::size_t at = match.find(field.prefix); at != std::string::npos)
    match.erase(at, field.prefix.size());
  if (std::size_t at = match.find(field.closing); at != std::string::npos)
    match.erase(at, field.closing.size());
  return match;
}

std::string rounded(std::string_view text) {
  return format_real(round_to(read_number(text), 0));
}

std::string percent(std::string_view text) {
  return format_real(read_number(text) * 100) + "%";
}

bool contains_any(const std::string& text, std::initializer_list<std::string_view> needles) {
  for (std::string_view needle : needles) {
    if (text.find(needle) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

MarketReplyKind classify_market_reply(const std::string& reply) {
  if (count_occurrences(reply, "keyword", false) > 0) {
    // A whole JSON reply ends with its closing brace; one cut short may end inside a figure.
    return trim_blanks(reply).ends_with('}') ? MarketReplyKind::records : MarketReplyKind::broken;
  }
  if (is_risk_control_reply(reply)) return MarketReplyKind::risk_control;
  // The not-logged-in answer of the service, or the login page a redirect led to.
  if (contains_any(reply, {"\"code\":5810", "登录已失效", "请重新登录", "未登录"}))
    return MarketReplyKind::login_gone;
  std::string_view head = trim_blanks(std::string_view(reply).substr(0, 4096));
  if (head.starts_with("<") && contains_any(ascii_lowercase(std::string(head)), {"login", "password"}))
    return MarketReplyKind::login_gone;
  return MarketReplyKind::records;  // an error page or an empty body: no records, the run goes on
}

// The reply is read in one pass instead of eight pattern searches, with the patterns' own rules: a field
// "KEY\":…CLOSE" starts at an occurrence of its key (letter case ignored) followed by its colon (and, for
// the keyword, a quote), runs lazily to the first closing character after it unless a line break comes
// first, and the matches of one field never overlap (each search goes on behind the last match).
std::vector<MarketRecord> read_market_records(const std::string& raw) {
  std::string repaired;
  const std::string_view text = is_valid_utf8(raw) ? std::string_view(raw) : (repaired = to_valid_utf8(raw));
  std::vector<std::size_t> starts;  // where each record begins: its "keyword"
  for (std::size_t at = 0;
       starts.size() < kMaxMarketRecords && (at = find_text(text, "keyword", at, true)) != std::string::npos;
       at += 7)
    starts.push_back(at);
  std::vector<MarketRecord> records(starts.size());
  if (records.empty()) return records;

  struct FieldState {
    std::size_t cursor = 0;  // where the next match may begin
    std::size_t record = 0;  // the record of the last candidate, for the moving search below
    std::size_t close = 0;   // the next closing character found so far (npos: none further on)
  };
  std::array<FieldState, kFields.size()> state{};
  NextLineBreak line_break(text);
  // Every key ends in "\":, so the candidates are the colons behind a quote (fewer colons than quotes).
  for (std::size_t colon = text.find(':', 1); colon != std::string_view::npos;
       colon = text.find(':', colon + 1)) {
    if (text[colon - 1] != '"' || colon < 2) continue;
    const std::size_t quote = colon - 1;
    // Only the fields whose key ends in the letter before the quote can start here.
    for (unsigned candidates = kFieldsEndingIn[static_cast<unsigned char>(ascii_lower(text[quote - 1]))];
         candidates != 0; candidates &= candidates - 1) {
      const auto f = static_cast<std::size_t>(std::countr_zero(candidates));
      const std::string_view key = kFields[f].key;
      std::size_t key_start = quote + 2 - key.size();
      if (quote + 2 < key.size() || key_start < state[f].cursor) continue;
      if (!ascii_iequals(text.substr(key_start, key.size()), key)) continue;
      std::size_t value = key_start + key.size();
      if (kFields[f].prefix.size() > key.size()) {  // the keyword's opening quote
        if (value >= text.size() || text[value] != '"') continue;
        ++value;
      }
      // The next closing character and line break at or after `value`; values only grow, so each search
      // goes on where the last one ended and the whole pass stays linear.
      FieldState& field = state[f];
      if (field.close < value) field.close = text.find(kFields[f].closing, value);
      std::size_t close = field.close;
      if (close == std::string_view::npos || line_break.from(value) < close) continue;  // "." stops there
      field.cursor = close + 1;
      while (field.record + 1 < starts.size() && starts[field.record + 1] <= key_start) ++field.record;
      if (starts[field.record] > key_start) continue;  // before the first record
      MarketRecord& record = records[field.record];
      if (record.filled[f]) continue;  // the record's first match counts
      // With the prefix written as the pattern writes it, the text is all between it and the closing.
      record.fields[f] =
          text.substr(key_start).starts_with(kFields[f].prefix)
              ? std::string(text.substr(value, close - value))
              : field_text(std::string(text.substr(key_start, close + 1 - key_start)), kFields[f]);
      record.filled[f] = true;
    }
  }
  return records;
}

std::vector<std::string> market_row(const MarketRecord& record) {
  namespace c = columns::market;
  const auto& f = record.fields;
  std::vector<std::string> row(c::kDealCost + 1);
  row[c::kKeyword] = f[0];
  row[c::kPopularity] = rounded(f[1]);
  row[c::kHeat] = rounded(f[2]);
  row[c::kClickRate] = percent(f[3]);
  row[c::kMallShare] = percent(f[4]);
  row[c::kLiveGoods] = rounded(f[5]);
  row[c::kAdPrice] = format_real(static_cast<double>(read_whole_number(f[6])) * 0.01);
  row[c::kConversion] = percent(f[7]);
  double goods = read_number(row[c::kLiveGoods]);
  if (goods != 0)
    row[c::kCompetition] = format_real(round_to(read_number(row[c::kPopularity]) / goods * 1000, 0));
  double conversion = read_number(row[c::kConversion]);
  if (conversion != 0)
    row[c::kDealCost] = format_real(round_to(read_number(row[c::kAdPrice]) * 100 / conversion, 0));
  return row;
}

}  // namespace yanzhou
