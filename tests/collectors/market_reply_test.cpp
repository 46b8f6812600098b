#include "collectors/market_reply.h"

#include <gtest/gtest.h>

#include "tables/columns/market.h"

namespace yanzhou {
namespace {

namespace col = columns::market;

std::string record(const std::string& keyword, const std::string& rest) {
  return "{\"keyword\":\"" + keyword + "\"," + rest + "}";
}

// The conversions of each record within that record: a key missing from one leaves its cell empty (and the
// figures computed from it), and the later records keep their own figures.
TEST(MarketReply, RowsOfRecords) {
  const std::string full =
      R"("suv":1234.5,"shv":10,"clickRate":0.0523,"tmClickRatio":0.5,"onlineGoodsCnt":200,"p4pAmt":199.9,"payConvRate":0.025)";
  const std::string no_suv =
      R"("shv":10,"clickRate":"0.1","tmClickRatio":0.5,"onlineGoodsCnt":0,"p4pAmt":150,"payConvRate":0)";
  std::string reply = "{\"code\":0,\"data\":[" + record("连衣裙", full) + "," + record("半身裙", no_suv) +
                      "," + record("T恤", full) + "]}\n";
  MarketReply read = read_market_reply(reply, {});
  ASSERT_EQ(read.kind, ReplyKind::records);
  ASSERT_EQ(read.records.size(), 3u);
  const std::vector<std::string> first = market_row(read.records[0]);
  const std::vector<std::string> expected_first = {
      "",     "连衣裙", "1235", "10", "5.23%", "50%", "200", "1.99", "2.5%",
      "6175",  // 1235 ÷ 200 × 1000
      "80",    // 1.99 × 100 ÷ 2.5 = 79.6
  };
  EXPECT_EQ(first, expected_first);
  const std::vector<std::string> expected_second = {
      "", "半身裙", "", "10", "10%", "50%", "0", "1.5", "0%",
      "",  // popularity missing: no 竞争度
      "",  // conversion 0: no 成交花费
  };
  EXPECT_EQ(market_row(read.records[1]), expected_second);
  std::vector<std::string> expected_third = expected_first;
  expected_third[col::kKeyword] = "T恤";
  EXPECT_EQ(market_row(read.records[2]), expected_third);
}

TEST(MarketReply, AMissingFigureIsNoZero) {
  MarketReply read = read_market_reply(R"({"data":[{"keyword":"裙"}]})", {});
  ASSERT_EQ(read.records.size(), 1u);
  std::vector<std::string> expected(col::kDealCost + 1);
  expected[col::kKeyword] = "裙";
  EXPECT_EQ(market_row(read.records[0]), expected);
}

}  // namespace
}  // namespace yanzhou
