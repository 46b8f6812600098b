#include "sim/reply_shape.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "sim/ad_data.h"
#include "sim/deterministic.h"
#include "sim/market_data.h"

namespace yanzhou::sim {
namespace {

// The replies as the simulator wrote them by joining texts, before they were built as JSON values: the
// plain shape must give these bytes, which the collectors' tests and benchmarks were made against.
namespace former {

std::string fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string market_record(const std::string& word, const MarketQuery& query, bool is_keyword,
                          std::uint64_t seed) {
  Generator g(
      hash_text(word + '\x1f' + query.date_range + '\x1f' + query.date_type + '\x1f' + query.device, seed));
  double reach = is_keyword ? 1.0 : 0.05 + 0.6 * g.unit();
  std::int64_t suv = std::llround(300 + reach * static_cast<double>(g.between(2000, 60000)));
  std::int64_t shv = std::llround(static_cast<double>(suv) * (1.6 + 1.4 * g.unit()));
  double click_rate = 0.002 + 0.12 * g.unit();
  double tm_click_ratio = 0.1 + 0.6 * g.unit();
  std::int64_t goods = g.between(200, 900000);
  std::int64_t p4p_amt = g.between(30, 480);
  double pay_conv_rate = 0.002 + 0.18 * g.unit();
  if (query.device == "1") suv = suv * 2 / 5;
  return "{\"keyword\":\"" + word + "\",\"suv\":" + std::to_string(suv) + ",\"shv\":" + std::to_string(shv) +
         ",\"clickRate\":" + fixed(click_rate, 4) + ",\"tmClickRatio\":" + fixed(tm_click_ratio, 4) +
         ",\"onlineGoodsCnt\":" + std::to_string(goods) + ",\"p4pAmt\":" + std::to_string(p4p_amt) +
         ",\"payConvRate\":" + fixed(pay_conv_rate, 4) + "}";
}

std::string market_reply(const MarketQuery& query, std::size_t count, std::uint64_t seed, std::size_t padding,
                         bool left_out) {
  std::string out = "{\"code\":0,\"data\":[";
  std::vector<std::string> words = related_words(query.keyword, count + (left_out && count ? 1 : 0));
  if (left_out && !words.empty()) words.erase(words.begin());
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) out += ',';
    out += market_record(words[i], query, i == 0 && !left_out, seed);
  }
  out += "],\"message\":\"操作成功\",\"hasError\":false";
  if (padding) out += ",\"padding\":\"" + std::string(padding, 'x') + "\"";
  return out + "}";
}

std::string quoted(const char* key, std::int64_t value) {
  return std::string("\"") + key + "\":\"" + std::to_string(value) + '"';
}

// One figure after another: the draws from `g` happen in the order the keys are written.
std::string figures(Generator& g, double reach, bool with_competition) {
  std::int64_t impression = static_cast<std::int64_t>(reach * static_cast<double>(g.between(500, 90000)));
  std::int64_t click = impression * g.between(5, 120) / 100;
  std::string out = quoted("impression", impression);
  out += ',' + quoted("click", click);
  out += ',' + quoted("ctr", g.between(20, 1500));
  out += ',' + quoted("cvr", g.between(5, 900));
  out += ',' + quoted("avgPrice", g.between(15, 600));
  if (with_competition) out += ',' + quoted("competition", g.between(10, 3000));
  return out;
}

std::string envelope(const std::string& records) {
  return "{\"code\":\"200\",\"msg\":\"\",\"data\":{\"list\":[" + records + "]},\"success\":true}";
}

std::string related(const std::string& bidword, const std::string& date, std::size_t count,
                    std::uint64_t seed) {
  std::string records;
  std::vector<std::string> words = related_words(bidword, count);
  for (std::size_t i = 0; i < words.size(); ++i) {
    Generator g(hash_text("bidword\x1f" + words[i] + '\x1f' + date, seed));
    std::string marked = words[i];
    if (std::size_t at = marked.find(bidword); !bidword.empty() && at != std::string::npos)
      marked.replace(at, bidword.size(), "<b>" + bidword + "<\\/b>");
    if (i) records += ",";
    records += "{\"word\":\"" + marked + "\"," + figures(g, i == 0 ? 1.0 : 0.1 + 0.8 * g.unit(), true) + "}";
  }
  return envelope(records);
}

std::string network(const std::string& bidword, const std::string& start, const std::string& end, int type,
                    std::uint64_t seed) {
  Generator g(hash_text(
      "network\x1f" + bidword + '\x1f' + start + '\x1f' + end + '\x1f' + std::to_string(type), seed));
  const char* names[2] = {type == 1 ? "站内" : "PC", type == 1 ? "站外" : "无线"};
  std::int64_t first_share = type == 1 ? g.between(6000, 9500) : g.between(1000, 4000);
  std::int64_t shares[2] = {first_share, 10000 - first_share};
  std::string records;
  for (int i = 0; i < 2; ++i) {
    if (i) records += ",";
    records += "{\"name\":\"" + std::string(names[i]) + "\"," + quoted("impressionRate", shares[i]) + "," +
               figures(g, static_cast<double>(shares[i]) / 10000.0, true) + "}";
  }
  return envelope(records);
}

std::string area(const std::string& bidword, const std::string& start, const std::string& end,
                 std::uint64_t seed) {
  constexpr std::array<const char*, 34> kProvinces = {
      "北京", "天津", "河北", "山西", "内蒙古", "辽宁", "吉林", "黑龙江", "上海", "江苏", "浙江", "安徽",
      "福建", "江西", "山东", "河南", "湖北",   "湖南", "广东", "广西",   "海南", "重庆", "四川", "贵州",
      "云南", "西藏", "陕西", "甘肃", "青海",   "宁夏", "新疆", "台湾",   "香港", "澳门"};
  std::string records;
  for (std::size_t i = 0; i < kProvinces.size(); ++i) {
    Generator g(
        hash_text("area\x1f" + bidword + '\x1f' + kProvinces[i] + '\x1f' + start + '\x1f' + end, seed));
    if (i) records += ",";
    records +=
        "{\"area\":\"" + std::string(kProvinces[i]) + "\"," + figures(g, 0.05 + 0.95 * g.unit(), false) + "}";
  }
  return envelope(records);
}

std::string user_info(const std::string& nick, const std::string& token, bool token_last) {
  if (token_last)
    return "{\"code\":\"200\",\"result\":{\"nickName\":\"" + nick + "\",\"token\":\"" + token +
           "\"},\"success\":true}";
  return "{\"code\":\"200\",\"result\":{\"nickName\":\"" + nick + "\",\"token\":\"" + token +
         "\",\"custId\":\"" + std::to_string(hash_text(nick) % 900000000 + 100000000) +
         "\"},\"success\":true}";
}

}  // namespace former

TEST(ReplyShape, PlainShapeKeepsTheFormerText) {
  for (std::uint64_t seed : {1u, 42u}) {
    for (const std::string keyword : {"连衣裙", "裙", "ab", ""}) {
      for (std::size_t count : {0u, 1u, 20u, 300u}) {
        SCOPED_TRACE(keyword + " " + std::to_string(count) + " " + std::to_string(seed));
        for (const char* device : {"0", "1", "2"}) {
          MarketQuery query{keyword, "2018-2-22|2018-2-28", "recent7", device};
          EXPECT_EQ(market_reply(query, count, seed), former::market_reply(query, count, seed, 0, false));
          EXPECT_EQ(market_reply(query, count, seed, 100, true),
                    former::market_reply(query, count, seed, 100, true));
        }
        EXPECT_EQ(related_bidword_json(keyword, "2018-1-1", count, seed),
                  former::related(keyword, "2018-1-1", count, seed));
      }
      for (int type : {1, 2})
        EXPECT_EQ(network_perspective_json(keyword, "2018-1-1", "2018-1-7", type, seed),
                  former::network(keyword, "2018-1-1", "2018-1-7", type, seed));
      EXPECT_EQ(area_perspective_json(keyword, "2018-1-1", "2018-1-7", seed),
                former::area(keyword, "2018-1-1", "2018-1-7", seed));
      for (bool token_last : {false, true})
        EXPECT_EQ(login_user_info_json(keyword, "0123abcd", token_last, {}, seed),
                  former::user_info(keyword, "0123abcd", token_last));
    }
  }
  EXPECT_EQ(market_error_reply(),
            "{\"code\":5810,\"message\":\"您的登录已失效，请重新登录\",\"hasError\":true,\"data\":null}");
  EXPECT_EQ(ad_expired_json(), "{\"code\":\"401\",\"msg\":\"用户未登录或者登录过期\",\"success\":false}");
}

// Text the records' values may hold is written so that any JSON parser reads it back unchanged.
TEST(ReplyShape, EscapedTextReadsBack) {
  const std::string text = "裙\"\\/\n\t\x01😀 é";
  for (bool escapes : {false, true}) {
    ReplyShape shape;
    shape.unicode_escapes = escapes;
    std::string written = write_reply({{"keyword", text}}, ReplyDialect{"keyword", false}, shape, 1);
    EXPECT_EQ(nlohmann::json::parse(written).at("keyword"), text) << written;
    EXPECT_EQ(written.find("\\ud83d\\ude00") != std::string::npos, escapes) << written;
  }
  // A byte that starts no UTF-8 sequence becomes U+FFFD rather than invalid JSON.
  ReplyShape escaped;
  escaped.unicode_escapes = true;
  std::string written =
      write_reply({{"keyword", "a\xff\xe8\xbf"}}, ReplyDialect{"keyword", false}, escaped, 1);
  EXPECT_EQ(nlohmann::json::parse(written).at("keyword"), "a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(ReplyShape, UnknownSettingIsRefused) {
  EXPECT_THROW(reply_shape_from_json({{"shufle_keys", true}}), std::invalid_argument);
  EXPECT_THROW(reply_shape_from_json(nlohmann::json::array()), std::invalid_argument);
  EXPECT_TRUE(reply_shape_from_json({{"pretty", true}}).pretty);
}

}  // namespace
}  // namespace yanzhou::sim
