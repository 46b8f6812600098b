/*
 * Builds the market service's related-word replies. related_words derives candidate words from the
 * keyword by walking prefix and suffix combinations in an order that depends on the keyword.
 * record draws each word's figures from a generator seeded by the word, the query and the seed.
 * market_reply wraps the records in the service's envelope and hands them to write_reply with the
 * market dialect. The error and refusal replies go through the same dialect and shape but carry no
 * records.
 */
#include "sim/market_data.h"

#include <array>
#include <cmath>

#include "sim/deterministic.h"

namespace yanzhou::sim {
namespace {

constexpr std::array<const char*, 21> kPrefixes = {
    "",     "2026新款", "夏季", "春秋", "韩版", "法式", "复古", "网红", "小个子", "大码", "高端",
    "气质", "时尚",     "简约", "宽松", "修身", "百搭", "日系", "港风", "ins",    "潮牌"};
constexpr std::array<const char*, 21> kSuffixes = {
    "",     "女",   "男",   "长款", "短款", "中长款", "显瘦", "套装",   "碎花", "雪纺", "针织",
    "纯棉", "白色", "黑色", "红色", "加厚", "薄款",   "学生", "妈妈装", "直播", "2026"};
// 21 × 21 × 21 = 9261 index values, one for each prefix, first suffix and second suffix.
constexpr std::size_t kCombinations = kPrefixes.size() * kSuffixes.size() * kSuffixes.size();
constexpr std::size_t kStride = 7919;  // prime, so it walks every combination once

// Example: index 22 gives prefix 1, first suffix 1 and second suffix 0, so the word is the second
// prefix, the keyword and the second suffix. Index 0 is the bare keyword, which is already first
// in the list. A second suffix without a first would repeat a single-suffix word; it is refused,
// and so is the same suffix twice.
bool word_of(const std::string& keyword, std::size_t index, std::string& word) {
  std::size_t prefix = index % kPrefixes.size();
  std::size_t first = (index / kPrefixes.size()) % kSuffixes.size();
  std::size_t second = index / (kPrefixes.size() * kSuffixes.size());
  if (index == 0 || (first == 0 && second != 0) || (second != 0 && second == first)) return false;
  word = std::string(kPrefixes[prefix]) + keyword + kSuffixes[first] + kSuffixes[second];
  return true;
}

nlohmann::ordered_json record(const std::string& word, const MarketQuery& query, bool is_keyword,
                              std::uint64_t seed) {
  // Under one seed the same word and query always get the same figures; the draws below must keep
  // their order, since moving one changes every later figure.
  Generator g(
      hash_text(word + '\x1f' + query.date_range + '\x1f' + query.date_type + '\x1f' + query.device, seed));
  // Popularity falls off for longer, more specific words; the keyword itself is the most searched.
  double reach = is_keyword ? 1.0 : 0.05 + 0.6 * g.unit();
  // Example: the keyword with a draw of 10000 gets suv 300 + 10000 = 10300; another word with
  // reach 0.35 and the same draw gets 3800.
  std::int64_t suv = std::llround(300 + reach * static_cast<double>(g.between(2000, 60000)));
  std::int64_t shv = std::llround(static_cast<double>(suv) * (1.6 + 1.4 * g.unit()));
  double click_rate = 0.002 + 0.12 * g.unit();
  double tm_click_ratio = 0.1 + 0.6 * g.unit();
  std::int64_t goods = g.between(200, 900000);
  std::int64_t p4p_amt = g.between(30, 480);  // fen
  double pay_conv_rate = 0.002 + 0.18 * g.unit();
  // Device and date ranges move the figures a little, as the real service's do.
  if (query.device == "1") suv = suv * 2 / 5;
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["keyword"] = word;
  out["suv"] = suv;
  out["shv"] = shv;
  out["clickRate"] = click_rate;
  out["tmClickRatio"] = tm_click_ratio;
  out["onlineGoodsCnt"] = goods;
  out["p4pAmt"] = p4p_amt;
  out["payConvRate"] = pay_conv_rate;
  return out;
}

const ReplyDialect kMarket{"keyword", false};

}  // namespace

std::vector<std::string> related_words(const std::string& keyword, std::size_t count) {
  std::vector<std::string> words;
  if (count == 0) return words;
  words.push_back(keyword);
  // The start depends on the keyword, so different keywords list their combinations in different
  // orders.
  std::size_t offset = hash_text(keyword) % kCombinations;
  std::string word;
  // The loop stops after one full round of combinations, so the list can hold fewer than count
  // words.
  for (std::size_t i = 1; i <= kCombinations && words.size() < count; ++i) {
    if (word_of(keyword, (offset + i * kStride) % kCombinations, word)) words.push_back(word);
  }
  return words;
}

std::string market_reply(const MarketQuery& query, std::size_t count, std::uint64_t seed,
                         std::size_t padding_bytes, bool keyword_left_out, const ReplyShape& shape) {
  // With the keyword left out, one extra word is asked for and the keyword is then dropped, so
  // count records remain.
  std::vector<std::string> words = related_words(query.keyword, count + (keyword_left_out && count ? 1 : 0));
  if (keyword_left_out && !words.empty()) words.erase(words.begin());
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < words.size(); ++i)
    records.push_back(record(words[i], query, i == 0 && !keyword_left_out, seed));
  nlohmann::ordered_json reply = nlohmann::ordered_json::object();
  reply["code"] = 0;
  reply["data"] = std::move(records);
  reply["message"] = "操作成功";
  reply["hasError"] = false;
  // Added after data, so in the plain shape the filler follows the records.
  if (padding_bytes) reply["padding"] = std::string(padding_bytes, 'x');
  return write_reply(std::move(reply), kMarket, shape, seed);
}

std::string market_error_reply(const ReplyShape& shape, std::uint64_t seed) {
  return write_reply(
      {{"code", 5810}, {"message", "您的登录已失效，请重新登录"}, {"hasError", true}, {"data", nullptr}},
      kMarket, shape, seed);
}

std::string market_refusal_reply(const ReplyShape& shape, std::uint64_t seed) {
  return write_reply({{"code", 400}, {"message", "参数错误"}, {"hasError", true}, {"data", nullptr}}, kMarket,
                     shape, seed);
}

}  // namespace yanzhou::sim
