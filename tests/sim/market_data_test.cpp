#include "sim/market_data.h"

#include <gtest/gtest.h>

#include <set>

#include "sim/ad_data.h"

namespace yanzhou::sim {
namespace {

TEST(MarketData, RelatedWordsAreDistinctAndStartWithTheKeyword) {
  for (std::size_t count : {0u, 1u, 50u, 1000u}) {
    std::vector<std::string> words = related_words("连衣裙", count);
    ASSERT_EQ(words.size(), count);
    if (count) {
      EXPECT_EQ(words[0], "连衣裙");
    }
    EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), count);
    for (const std::string& word : words) EXPECT_NE(word.find("连衣裙"), std::string::npos);
  }
}

TEST(MarketData, FiguresArePlausibleAndFollowTheSeed) {
  MarketQuery query{"裙", "2018-1-1|2018-1-7", "recent7", "0"};
  std::string reply = market_reply(query, 5, 1);
  EXPECT_EQ(reply, market_reply(query, 5, 1));
  EXPECT_NE(reply, market_reply(query, 5, 2));
  EXPECT_GE(market_reply(query, 5, 1, 1000).size(), reply.size() + 1000);
}

TEST(AdData, PercentEncodingAsThePagesDo) {
  EXPECT_EQ(percent_encode("{\"a\":\"连\"} _-.!~*'()"), "%7B%22a%22%3A%22%E8%BF%9E%22%7D%20_-.!~*'()");
}

}  // namespace
}  // namespace yanzhou::sim
