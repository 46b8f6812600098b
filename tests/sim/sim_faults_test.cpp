#include <curl/curl.h>
#include <gtest/gtest.h>

#include "support/sim_client.h"

namespace yanzhou::testing {
namespace {

class SimFaultsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim_ = new SimProcess({"--seed", "42"});
    client_ = new SimClient(*sim_);
  }
  static void TearDownTestSuite() {
    delete client_;
    delete sim_;
  }
  void SetUp() override { client_->reset(); }

  HttpReply notice() const { return client_->get("http://" + client_->notice + "/1/ruanjian.html"); }
  void fault(nlohmann::json entry) const { client_->configure({{"faults", {entry}}}); }

  static SimProcess* sim_;
  static SimClient* client_;
};
SimProcess* SimFaultsTest::sim_ = nullptr;
SimClient* SimFaultsTest::client_ = nullptr;

const std::string kNotice = "dz=http://notice.sim.test/download.html&wx=0&gx=0&";

TEST_F(SimFaultsTest, ReplyFaults) {
  fault({{"kind", "http_500"}});
  HttpReply error = notice();
  EXPECT_EQ(error.status, 500);
  EXPECT_NE(error.body.find("<h1>500"), std::string::npos);
  EXPECT_EQ(notice().body, kNotice);  // one request only by default

  fault({{"kind", "empty_200"}});
  HttpReply empty = notice();
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body, "");

  fault({{"kind", "garbage"}});
  HttpReply garbage = notice();
  EXPECT_EQ(garbage.body.size(), 2048u);
  EXPECT_EQ(garbage.body.find("dz="), std::string::npos);

  fault({{"kind", "big_reply"}, {"megabytes", 3}});
  HttpReply big = notice();
  EXPECT_GE(big.body.size(), 3u << 20);
  EXPECT_TRUE(big.body.starts_with(kNotice));
}

TEST_F(SimFaultsTest, ConnectionFaults) {
  fault({{"kind", "reset_before_headers"}});
  HttpReply before = notice();
  EXPECT_NE(before.curl_code, CURLE_OK);
  EXPECT_EQ(before.status, 0);

  fault({{"kind", "reset_after_headers"}});
  HttpReply after = notice();
  EXPECT_NE(after.curl_code, CURLE_OK);
  EXPECT_EQ(after.status, 200);
  EXPECT_EQ(after.body, "");

  fault({{"kind", "truncated"}});
  HttpReply cut = notice();
  EXPECT_EQ(cut.curl_code, CURLE_PARTIAL_FILE);
  EXPECT_EQ(cut.body, kNotice.substr(0, kNotice.size() / 2));

  // The same over TLS.
  fault({{"kind", "reset_after_headers"}});
  HttpReply tls = client_->get("https://" + client_->notice + "/1/ruanjian.html");
  EXPECT_NE(tls.curl_code, CURLE_OK);
  EXPECT_EQ(notice().body, kNotice);
}

TEST_F(SimFaultsTest, SlowFaults) {
  fault({{"kind", "delay"}, {"delay_ms", 600}});
  HttpReply late = notice();
  EXPECT_GE(late.seconds, 0.6);
  EXPECT_EQ(late.body, kNotice);

  fault({{"kind", "slow_body"}, {"delay_ms", 10}});
  HttpReply slow = notice();
  EXPECT_EQ(slow.body, kNotice);
  EXPECT_GE(slow.seconds, 0.01 * static_cast<double>(kNotice.size()));
}

TEST_F(SimFaultsTest, ExpiredLoginPerService) {
  std::string advisor_cookie = client_->login(client_->advisor);
  std::string token = client_->advisor_token(advisor_cookie);
  fault({{"kind", "expired_login"}, {"endpoint", "/searchword/relatedWord.json"}});
  EXPECT_EQ(client_->get(client_->market_url("%61", token), advisor_cookie).body.find("keyword"),
            std::string::npos);
  EXPECT_NE(client_->get(client_->market_url("%61", token), advisor_cookie).body.find("keyword"),
            std::string::npos);

  std::string ad_cookie = client_->login(client_->ad);
  std::string ad_token = client_->ad_token(ad_cookie);
  fault({{"kind", "expired_login"}, {"count", 2}});
  const std::string url = "http://" + client_->ad + "/report/getAreaPerspective.htm?bidwordstr=a";
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(url_decode_plain(client_->post(url, client_->ad_form(ad_token), ad_cookie).body)
                  .find("用户未登录或者登录过期"),
              std::string::npos);
  }
  EXPECT_EQ(occurrences(url_decode_plain(client_->post(url, client_->ad_form(ad_token), ad_cookie).body),
                        "area\":\""),
            34u);
}

TEST_F(SimFaultsTest, EndpointsAndSeededProbability) {
  fault({{"kind", "http_500"}, {"endpoint", "/count1/count.asp"}, {"count", -1}});
  EXPECT_EQ(notice().status, 200);
  EXPECT_EQ(client_->get("http://" + client_->counter + "/count1/count.asp?id=1").status, 500);
  EXPECT_EQ(client_->get("http://" + client_->counter + "/count1/count.asp?id=1").status, 500);

  // With a probability the hits follow the seed: the same pattern after a reset.
  auto pattern = [&] {
    client_->reset();
    fault({{"kind", "empty_200"}, {"probability", 0.5}});
    std::string hits;
    for (int i = 0; i < 40; ++i) hits += notice().body.empty() ? '1' : '0';
    return hits;
  };
  std::string first = pattern();
  EXPECT_EQ(pattern(), first);
  EXPECT_GT(occurrences(first, "1"), 5u);
  EXPECT_GT(occurrences(first, "0"), 5u);
}

}  // namespace
}  // namespace yanzhou::testing
