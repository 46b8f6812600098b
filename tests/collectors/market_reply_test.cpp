#include "collectors/market_reply.h"

#include <gtest/gtest.h>

#include "tables/columns/market.h"

namespace yanzhou {
namespace {

namespace col = columns::market;

std::string record(const std::string& keyword, const std::string& rest) {
  return "{\"keyword\":\"" + keyword + "\"," + rest + "}";
}

// Each record's fields are read within that record: a key missing from one leaves its cell empty, and
// the later records keep their own figures.
TEST(MarketReply, FieldsStayInTheirRecord) {
  const std::string full =
      R"("suv":1234.5,"shv":10,"clickRate":0.0523,"tmClickRatio":0.5,"onlineGoodsCnt":200,"p4pAmt":199.9,"payConvRate":0.025)";
  const std::string no_suv =
      R"("shv":10,"clickRate":0.1,"tmClickRatio":0.5,"onlineGoodsCnt":0,"p4pAmt":150,"payConvRate":0)";
  std::string reply = "{\"code\":0,\"data\":[" + record("连衣裙", full) + "," + record("半身裙", no_suv) +
                      "," + record("T恤", full) + "]}";
  ASSERT_EQ(classify_market_reply(reply), MarketReplyKind::records);
  std::vector<MarketRecord> records = read_market_records(reply);
  ASSERT_EQ(records.size(), 3u);
  std::vector<std::string> first = market_row(records[0]);
  EXPECT_EQ(first[col::kKeyword], "连衣裙");
  EXPECT_EQ(first[col::kPopularity], "1235");  // halves away from zero
  EXPECT_EQ(first[col::kClickRate], "5.23%");
  EXPECT_EQ(first[col::kAdPrice], "1.99");  // the whole fen of 199.9, × 0.01
  EXPECT_EQ(first[col::kConversion], "2.5%");
  EXPECT_EQ(first[col::kCompetition], "6175");  // 1235 ÷ 200 × 1000
  EXPECT_EQ(first[col::kDealCost], "80");       // 1.99 × 100 ÷ 2.5 = 79.6
  std::vector<std::string> second = market_row(records[1]);
  EXPECT_EQ(second[col::kKeyword], "半身裙");
  EXPECT_EQ(second[col::kPopularity], "0");  // its own missing key, not the next record's
  EXPECT_EQ(second[col::kCompetition], "");  // no live goods: no figure
  EXPECT_EQ(second[col::kDealCost], "");     // no conversion: no figure
  EXPECT_EQ(market_row(records[2])[col::kPopularity], "1235");
}

// A crafted reply made of nothing but the record marker costs a bounded number of records.
TEST(MarketReply, RecordsAreCapped) {
  std::string reply;
  for (std::size_t i = 0; i < kMaxMarketRecords + 5; ++i) reply += "keyword";
  EXPECT_EQ(read_market_records(reply).size(), kMaxMarketRecords);
}

TEST(MarketReply, KindsOfAnswer) {
  struct Case {
    std::string reply;
    MarketReplyKind kind;
  };
  const Case cases[] = {
      {R"({"code":5810,"message":"您的登录已失效，请重新登录","hasError":true,"data":null})",
       MarketReplyKind::login_gone},
      {"<!DOCTYPE html><html><form action=\"/login\"><input name=\"password\"></form></html>",
       MarketReplyKind::login_gone},
      {R"({"code":5900,"message":"操作过于频繁，请稍后再试"})", MarketReplyKind::risk_control},
      {R"({"url":"https://sec.test/punish?x5secdata=1","ret":["FAIL_SYS_USER_VALIDATE"]})",
       MarketReplyKind::risk_control},
      {R"({"code":0,"data":[{"keyword":"a","suv":12)", MarketReplyKind::broken},
      {R"({"code":0,"data":[]})", MarketReplyKind::records},
      {"", MarketReplyKind::records},
      {"<html><body>500 服务器繁忙</body></html>", MarketReplyKind::records},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_market_reply(c.reply), c.kind) << c.reply;
}

}  // namespace
}  // namespace yanzhou

#include <random>

#include "web/pattern_matcher.h"

namespace yanzhou {
namespace {

// The records as the eight patterns find them, each match given to the record it starts in: the reading
// the one-pass scanner must reproduce.
std::vector<MarketRecord> records_by_patterns(const std::string& reply) {
  static const std::array<std::array<std::string, 3>, 8> fields = {{
      {R"(keyword\":\".*?\")", R"(keyword":")", "\""},
      {R"(suv\":.*?,)", R"(suv":)", ","},
      {R"(shv\":.*?,)", R"(shv":)", ","},
      {R"(\"clickRate\":.*?,)", R"("clickRate":)", ","},
      {R"(tmClickRatio\":.*?,)", R"(tmClickRatio":)", ","},
      {R"(onlineGoodsCnt\":.*?,)", R"(onlineGoodsCnt":)", ","},
      {R"(\"p4pAmt\":.*?,)", R"("p4pAmt":)", ","},
      {R"(payConvRate\":.*?,)", R"(payConvRate":)", ","},
  }};
  std::vector<std::size_t> starts;
  std::string lower = reply;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (std::size_t at = 0; (at = lower.find("keyword", at)) != std::string::npos; at += 7)
    starts.push_back(at);
  std::vector<MarketRecord> records(starts.size());
  PatternMatcher matcher;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    matcher.search(fields[f][0], reply);
    for (std::size_t m = 1; m <= matcher.match_count(); ++m) {
      std::size_t position = matcher.match_position(static_cast<long>(m));
      auto it = std::upper_bound(starts.begin(), starts.end(), position);
      if (it == starts.begin()) continue;
      MarketRecord& record = records[static_cast<std::size_t>(it - starts.begin() - 1)];
      if (record.filled[f]) continue;
      std::string text = matcher.match_text(static_cast<long>(m));
      if (std::size_t at = text.find(fields[f][1]); at != std::string::npos)
        text.erase(at, fields[f][1].size());
      if (std::size_t at = text.find(fields[f][2]); at != std::string::npos)
        text.erase(at, fields[f][2].size());
      record.fields[f] = text;
      record.filled[f] = true;
    }
  }
  return records;
}

// On replies made of the pieces that matter (keys in any letter case, missing and repeated keys, line
// breaks inside values, quotes and commas in odd places, keys glued to other words), the one-pass reading
// finds what the patterns find.
TEST(MarketReply, ReadsAsThePatternsDo) {
  const std::vector<std::string> pieces = {"{\"keyword\":\"",
                                           "{\"KEYWORD\":\"",
                                           "\"suv\":",
                                           "\"SUV\":",
                                           "xsuv\":",
                                           "\"shv\":",
                                           "\"clickRate\":",
                                           "clickRate\":",
                                           "\"tmClickRatio\":",
                                           "\"onlineGoodsCnt\":",
                                           "\"p4pAmt\":",
                                           "\"payConvRate\":",
                                           "12",
                                           "0.5",
                                           ",",
                                           "\"",
                                           "\n",
                                           "\r",
                                           "连衣裙",
                                           "},",
                                           "}",
                                           "]",
                                           "keyword",
                                           ":",
                                           " ",
                                           "\":"};
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    std::string reply;
    for (int n = 3 + static_cast<int>(random() % 40); n > 0; --n) reply += pieces[random() % pieces.size()];
    std::vector<MarketRecord> expected = records_by_patterns(reply), found = read_market_records(reply);
    ASSERT_EQ(found.size(), expected.size()) << reply;
    for (std::size_t r = 0; r < found.size(); ++r) {
      ASSERT_EQ(found[r].fields, expected[r].fields) << reply;
      ASSERT_EQ(found[r].has_keyword(), expected[r].has_keyword()) << reply;
    }
  }
}

}  // namespace
}  // namespace yanzhou
