#include "collectors/market_reply.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/numbers.h"
#include "base/text.h"
#include "base/utf8.h"
#include "tables/columns/market.h"
#include "web/codecs.h"
#include "web/pattern_matcher.h"

namespace yanzhou {
namespace {

struct FieldPattern {
  std::string_view pattern;
  std::string_view prefix;
  std::string_view closing;
};

constexpr std::array<FieldPattern, 8> kFields{{
    {R"(keyword\":\".*?\")", R"(keyword":")", "\""},
    {R"(suv\":.*?,)", R"(suv":)", ","},
    {R"(shv\":.*?,)", R"(shv":)", ","},
    {R"(\"clickRate\":.*?,)", R"("clickRate":)", ","},
    {R"(tmClickRatio\":.*?,)", R"(tmClickRatio":)", ","},
    {R"(onlineGoodsCnt\":.*?,)", R"(onlineGoodsCnt":)", ","},
    {R"(\"p4pAmt\":.*?,)", R"("p4pAmt":)", ","},
    {R"(payConvRate\":.*?,)", R"(payConvRate":)", ","},
}};

// The match with the first occurrences of the field's prefix and closing character removed.
std::string field_text(std::string match, const FieldPattern& field) {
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
  if (contains_any(reply, {"过于频繁", "访问受限", "滑块", "验证码", "x5secdata", "punish?",
                           "FAIL_SYS_USER_VALIDATE", "RGV587_ERROR"}))
    return MarketReplyKind::risk_control;
  // The not-logged-in answer of the service, or the login page a redirect led to.
  if (contains_any(reply, {"\"code\":5810", "登录已失效", "请重新登录", "未登录"}))
    return MarketReplyKind::login_gone;
  std::string_view head = trim_blanks(std::string_view(reply).substr(0, 4096));
  if (head.starts_with("<") && contains_any(ascii_lowercase(std::string(head)), {"login", "password"}))
    return MarketReplyKind::login_gone;
  return MarketReplyKind::records;  // an error page or an empty body: no records, the run goes on
}

std::vector<MarketRecord> read_market_records(const std::string& raw) {
  const std::string reply = to_valid_utf8(raw);
  std::vector<std::size_t> starts;  // where each record begins: its "keyword"
  for (std::size_t at = 0; (at = find_text(reply, "keyword", at, true)) != std::string::npos; at += 7)
    starts.push_back(at);
  std::vector<MarketRecord> records(starts.size());
  if (records.empty()) return records;
  // The record a position belongs to: the last one starting at or before it.
  auto record_of = [&](std::size_t position) -> std::ptrdiff_t {
    auto it = std::upper_bound(starts.begin(), starts.end(), position);
    return (it - starts.begin()) - 1;
  };
  PatternMatcher matcher;
  for (std::size_t f = 0; f < kFields.size(); ++f) {
    matcher.search(kFields[f].pattern, reply);
    std::vector<bool> filled(records.size(), false);
    for (std::size_t m = 1; m <= matcher.match_count(); ++m) {
      // The keyword pattern begins at its record's own marker; the others inside the record.
      std::ptrdiff_t r = record_of(matcher.match_position(static_cast<long>(m)));
      if (r < 0 || filled[static_cast<std::size_t>(r)]) continue;  // before the first record, or a repeat
      filled[static_cast<std::size_t>(r)] = true;
      records[static_cast<std::size_t>(r)].fields[f] =
          field_text(matcher.match_text(static_cast<long>(m)), kFields[f]);
      if (f == 0) records[static_cast<std::size_t>(r)].has_keyword = true;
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
