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
