/*
 * Builds the simulated ad platform's JSON replies. Each report seeds a Generator from a hash of
 * its inputs, joined with 0x1f separators and combined with the seed. add_figures draws the
 * figures and envelope wraps the records in code, msg, data.list and success. Every reply is
 * rendered by write_reply with a per-reply dialect and the caller's shape. Error replies and the
 * login info skip the envelope. percent_encode stands on its own.
 */
#include "sim/ad_data.h"

#include <array>

#include "sim/deterministic.h"
#include "sim/market_data.h"

namespace yanzhou::sim {
namespace {

// One record per entry, in this order, so an area reply always holds 34 records.
constexpr std::array<const char*, 34> kProvinces = {
    "北京", "天津", "河北", "山西", "内蒙古", "辽宁", "吉林", "黑龙江", "上海", "江苏", "浙江", "安徽",
    "福建", "江西", "山东", "河南", "湖北",   "湖南", "广东", "广西",   "海南", "重庆", "四川", "贵州",
    "云南", "西藏", "陕西", "甘肃", "青海",   "宁夏", "新疆", "台湾",   "香港", "澳门"};

using Json = nlohmann::ordered_json;

// The six figures every report carries, as the platform writes them: quoted whole numbers, indexes as
// they are, rates in hundredths of a percent, prices in fen.
void add_figures(Json& record, Generator& g, double reach, bool with_competition) {
  // Reach scales the base draw. For example, reach 0.5 and a draw of 20000 give 10000 impressions;
  // a click draw of 37 then gives 10000*37/100 = 3700. The draws are taken in a fixed order, so
  // reordering these lines changes every figure for a given seed.
  std::int64_t impression = static_cast<std::int64_t>(reach * static_cast<double>(g.between(500, 90000)));
  std::int64_t click = impression * g.between(5, 120) / 100;
  record["impression"] = std::to_string(impression);
  record["click"] = std::to_string(click);
  record["ctr"] = std::to_string(g.between(20, 1500));
  record["cvr"] = std::to_string(g.between(5, 900));
  record["avgPrice"] = std::to_string(g.between(15, 600));
  // Area records omit competition, which leaves them five figures.
  if (with_competition) record["competition"] = std::to_string(g.between(10, 3000));
}

Json envelope(Json records) {
  Json reply = Json::object();
  reply["code"] = "200";
  reply["msg"] = "";
  reply["data"] = {{"list", std::move(records)}};
  reply["success"] = true;
  return reply;
}

// The platform writes "/" as "\/" in every reply.
const ReplyDialect kRelated{"word", true};
const ReplyDialect kNetwork{"click", true};
const ReplyDialect kArea{"area", true};
const ReplyDialect kUserInfo{"token", true};
const ReplyDialect kNoRecords{"", true};

}  // namespace

// Every byte outside the kept set becomes %XY in uppercase hex. Each byte of a multi-byte UTF-8
// character gets its own triplet, and a space becomes %20.
std::string percent_encode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char c : text) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
    if (keep) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string related_bidword_json(const std::string& bidword, const std::string& date, std::size_t count,
                                 std::uint64_t seed, const ReplyShape& shape) {
  Json records = Json::array();
  std::vector<std::string> words = related_words(bidword, count);
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The date is part of the seed, so the same word gets different figures on different days.
    Generator g(hash_text("bidword\x1f" + words[i] + '\x1f' + date, seed));
    // The bid word inside the derived word is marked the way the platform's pages show it.
    std::string marked = words[i];
    // Only the first occurrence is marked. An empty bid word is skipped, since find("") matches at
    // 0 and would insert empty tags.
    if (std::size_t at = marked.find(bidword); !bidword.empty() && at != std::string::npos)
      marked.replace(at, bidword.size(), "<b>" + bidword + "</b>");
    Json record = Json::object();
    record["word"] = marked;
    // The first derived word gets full reach. The others get 0.1 + 0.8 × g.unit(), drawn before
    // add_figures's own draws.
    add_figures(record, g, i == 0 ? 1.0 : 0.1 + 0.8 * g.unit(), true);
    records.push_back(std::move(record));
  }
  return write_reply(envelope(std::move(records)), kRelated, shape, seed);
}

std::string network_perspective_json(const std::string& bidword, const std::string& start_date,
                                     const std::string& end_date, int type, std::uint64_t seed,
                                     const ReplyShape& shape) {
  Generator g(hash_text(
      "network\x1f" + bidword + '\x1f' + start_date + '\x1f' + end_date + '\x1f' + std::to_string(type),
      seed));
  // Type 1 gets the placement pair of names; any other type gets the device pair.
  const char* names[2] = {type == 1 ? "站内" : "PC", type == 1 ? "站外" : "无线"};
  // The shares are in hundredths of a percent and sum to 10000. For example, 7000 leaves 3000,
  // giving reaches of 0.7 and 0.3.
  std::int64_t first_share = type == 1 ? g.between(6000, 9500) : g.between(1000, 4000);
  std::int64_t shares[2] = {first_share, 10000 - first_share};
  Json records = Json::array();
  for (int i = 0; i < 2; ++i) {
    Json record = Json::object();
    record["name"] = names[i];
    record["impressionRate"] = std::to_string(shares[i]);
    // Both records draw from one generator, so the second record's figures follow the first's
    // draws.
    add_figures(record, g, static_cast<double>(shares[i]) / 10000.0, true);
    records.push_back(std::move(record));
  }
  return write_reply(envelope(std::move(records)), kNetwork, shape, seed);
}

std::string area_perspective_json(const std::string& bidword, const std::string& start_date,
                                  const std::string& end_date, std::uint64_t seed, const ReplyShape& shape) {
  Json records = Json::array();
  for (const char* province : kProvinces) {
    Generator g(
        hash_text("area\x1f" + bidword + '\x1f' + province + '\x1f' + start_date + '\x1f' + end_date, seed));
    Json record = Json::object();
    record["area"] = province;
    // Reach is 0.05 + 0.95 × g.unit(), and there is no competition figure.
    add_figures(record, g, 0.05 + 0.95 * g.unit(), false);
    records.push_back(std::move(record));
  }
  return write_reply(envelope(std::move(records)), kArea, shape, seed);
}

// Error replies carry no data list, hence the dialect with an empty key.
std::string ad_expired_json(const ReplyShape& shape, std::uint64_t seed) {
  return write_reply({{"code", "401"}, {"msg", "用户未登录或者登录过期"}, {"success", false}}, kNoRecords,
                     shape, seed);
}

std::string ad_refusal_json(const ReplyShape& shape, std::uint64_t seed) {
  return write_reply({{"code", "400"}, {"msg", "参数错误"}, {"success", false}}, kNoRecords, shape, seed);
}

std::string login_user_info_json(const std::string& nick, const std::string& token, bool token_last,
                                 const ReplyShape& shape, std::uint64_t seed) {
  Json result = Json::object();
  result["nickName"] = nick;
  result["token"] = token;
  // custId is added after the token, and ordered_json keeps that insertion order. The value is
  // hash % 900000000 + 100000000, which always has nine digits (100000000 to 999999999).
  if (!token_last) result["custId"] = std::to_string(hash_text(nick) % 900000000 + 100000000);
  Json reply = Json::object();
  reply["code"] = "200";
  reply["result"] = std::move(result);
  reply["success"] = true;
  // The caller's shape is used only when it sets user_info; otherwise a default ReplyShape is
  // used.
  return write_reply(std::move(reply), kUserInfo, shape.user_info ? shape : ReplyShape{}, seed);
}

}  // namespace yanzhou::sim
