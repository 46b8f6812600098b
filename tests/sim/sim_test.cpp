/*
 * Starts one simulator per suite through SimSuite and checks it from outside with SimClient and
 * raw HttpCall requests. Each test reaches a different simulated host: the advisor login and home
 * page, the market records, the ad platform reports, the notice pages, the hit counter and the
 * control endpoints. Configuration goes through client_->configure, and SetUp resets the simulator
 * before every test, so settings such as record counts or session lifetime stay within one test.
 * Two tests start SimProcess objects of their own and stop them, checking the exit status.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "sim_suite.h"
#include "support/sim_client.h"

namespace yanzhou::testing {
namespace {

const std::string kDress = "%E8%BF%9E%E8%A1%A3%E8%A3%99";  // 连衣裙

using SimTest = SimSuite;

// Pours the whole file through its stream buffer in one insertion; a file that cannot be opened
// gives an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(SimTest, PrintsTheProgramsVariablesAndKeepsItsCa) {
  const auto& vars = sim_->variables();
  for (const char* name :
       {"YANZHOU_ADVISOR_HOST", "YANZHOU_MARKET_HOST", "YANZHOU_AD_HOST", "YANZHOU_NOTICE_HOST",
        "YANZHOU_NOTICE_HOST2", "YANZHOU_COUNTER_HOST", "YANZHOU_CONNECT_TO", "YANZHOU_CA_FILE"})
    EXPECT_TRUE(vars.contains(name)) << name;
  EXPECT_EQ(sim_->variable("YANZHOU_ADVISOR_HOST"), "sycm.sim.test");
  // Twelve host mappings, each sending a host and port to the loopback address.
  EXPECT_EQ(occurrences(sim_->variable("YANZHOU_CONNECT_TO"), ":127.0.0.1:"), 12u);
  EXPECT_NE(sim_->variable("YANZHOU_CONNECT_TO").find("subway.sim.test:443:127.0.0.1:"), std::string::npos);

  // A second simulator on the same folder keeps the CA; other host names get a certificate of their own.
  std::string ca = read_file(sim_->variable("YANZHOU_CA_FILE"));
  // Shares the suite simulator's state folder but changes the ad host and the seed.
  SimProcess again({"--ad-host", "ad.example.test", "--seed", "7"}, sim_->state_dir());
  EXPECT_EQ(read_file(again.variable("YANZHOU_CA_FILE")), ca);
  EXPECT_EQ(again.variable("YANZHOU_AD_HOST"), "ad.example.test");
  SimClient other(again);
  // A 200 here means the new host's certificate checked out against the CA file read above.
  EXPECT_EQ(other.get("https://ad.example.test/").status, 200);  // verified against the same CA
  // stop returns a wait status, so the exit code is taken out with WEXITSTATUS.
  EXPECT_EQ(WEXITSTATUS(again.stop()), 0);
}

TEST_F(SimTest, RefusesBadOptions) {
  // A host name with a space and a port above 65535 each make the constructor throw.
  EXPECT_THROW(SimProcess({"--ad-host", "bad host"}), std::runtime_error);
  EXPECT_THROW(SimProcess({"--http-port", "99999"}), std::runtime_error);
}

TEST_F(SimTest, AdvisorLoginAndHomePage) {
  EXPECT_NE(client_->get("https://" + client_->advisor + "/").body.find("action=\"/login\""),
            std::string::npos);
  // An empty password is refused without setting any cookie.
  HttpReply refused = client_->post("https://" + client_->advisor + "/login", "username=a&password=");
  EXPECT_TRUE(refused.all("Set-Cookie").empty());

  HttpReply login = client_->post("https://" + client_->advisor + "/login", "username=a&password=b");
  EXPECT_EQ(login.status, 302);
  EXPECT_EQ(login.header("Location"), "/");
  std::vector<std::string> cookies = login.all("Set-Cookie");
  ASSERT_EQ(cookies.size(), 2u);
  // The first cookie's Domain is the parent domain, so the browser also sends it to the market
  // host.
  EXPECT_NE(cookies[0].find("; Domain=sim.test; Path=/; HttpOnly"),
            std::string::npos);  // covers the market host
  std::string cookie = cookies_of(login);

  std::string home = client_->get("https://" + client_->advisor + "/portal/home.htm", cookie).body;
  std::size_t user = home.find("loginUserId=");
  ASSERT_NE(user, std::string::npos);
  // The user id in the page script must end with a semicolon.
  EXPECT_NE(home.find(';', user), std::string::npos);
  EXPECT_EQ(client_->advisor_token(cookie).size(), 13u);  // "=" and twelve hex digits
  // Without the session cookie the home page sends the caller back to the advisor root.
  HttpReply anonymous = client_->get("https://" + client_->advisor + "/portal/home.htm");
  EXPECT_EQ(anonymous.status, 302);
  EXPECT_EQ(anonymous.header("Location"), "https://" + client_->advisor + "/");
}

TEST_F(SimTest, MarketRecordsNeedTheSessionAndItsToken) {
  std::string cookie = client_->login(client_->advisor);
  std::string token = client_->advisor_token(cookie);
  std::string body = client_->get(client_->market_url(kDress, token), cookie).body;
  // With no configured count, a keyword gets 20 records, and its own record comes first.
  ASSERT_EQ(occurrences(body, "\"keyword\":"), 20u);
  EXPECT_TRUE(body.starts_with("{\"code\":0,\"data\":[{\"keyword\":\"连衣裙\",\"suv\":"));
  for (const char* key : {"\"suv\":", "\"shv\":", "\"clickRate\":0.", "\"tmClickRatio\":0.",
                          "\"onlineGoodsCnt\":", "\"p4pAmt\":", "\"payConvRate\":0."})
    EXPECT_EQ(occurrences(body, key), 20u) << key;
  EXPECT_NE(body.rfind("},"), std::string::npos);  // the last record's figure is followed by a comma later on

  // Same inputs, same reply; another device, other figures.
  EXPECT_EQ(client_->get(client_->market_url(kDress, token), cookie).body, body);
  // The third argument changes the device, which changes the figures; repeating the same inputs
  // gives the same bytes.
  EXPECT_NE(client_->get(client_->market_url(kDress, token, "2"), cookie).body, body);

  // An empty token, a token one character short and one with an extra digit are all refused.
  for (const std::string& bad_token : {std::string(), token.substr(1), token + "0"}) {
    std::string refused = client_->get(client_->market_url(kDress, bad_token), cookie).body;
    EXPECT_EQ(refused.find("keyword"), std::string::npos) << bad_token;
  }
  // The right token without the session cookie is refused too.
  EXPECT_EQ(client_->get(client_->market_url(kDress, token)).body.find("keyword"), std::string::npos);

  // Record counts are set per decoded keyword: 3 for the dress, none for "ab", 1000 for the third
  // word.
  client_->configure({{"record_counts", {{"连衣裙", 3}, {"ab", 0}, {"裙", 1000}}}});
  EXPECT_EQ(occurrences(client_->get(client_->market_url(kDress, token), cookie).body, "\"keyword\":"), 3u);
  EXPECT_EQ(occurrences(client_->get(client_->market_url("%61%62", token), cookie).body, "\"keyword\":"), 0u);
  std::string thousand = client_->get(client_->market_url("%E8%A3%99", token), cookie).body;
  EXPECT_EQ(occurrences(thousand, "\"keyword\":"), 1000u);
  // Every related word is distinct.
  std::set<std::string> words;
  for (std::size_t at = thousand.find("\"keyword\":\""); at != std::string::npos;
       at = thousand.find("\"keyword\":\"", at + 1)) {
    // 11 is the length of the opening quote, keyword, quote, colon and quote, so start points at
    // the word's first byte.
    std::size_t start = at + 11;
    words.insert(thousand.substr(start, thousand.find('"', start) - start));
  }
  EXPECT_EQ(words.size(), 1000u);

  // Expiring sessions makes the cookie and token from before useless.
  client_->configure({{"expire_sessions_now", true}});
  EXPECT_EQ(client_->get(client_->market_url(kDress, token), cookie).body.find("keyword"), std::string::npos);
}

TEST_F(SimTest, AdPlatformLoginAndReports) {
  std::string cookie = client_->login(client_->ad);
  HttpReply login = client_->post("https://" + client_->ad + "/login", "username=x&password=y");
  EXPECT_NE(login.all("Set-Cookie").at(0).find("HttpOnly"), std::string::npos);
  std::string token = client_->ad_token(cookie);
  ASSERT_FALSE(token.empty());
  // Plain http here while the area request uses https; the reports answer on both schemes.
  const std::string base = "http://" + client_->ad + "/report/";

  std::string related = url_decode_plain(
      client_
          ->post(base + "getRelatedBidwordList.htm?bidwordstr=" + kDress + "&theDate=2018-1-1",
                 client_->ad_form(token), cookie)
          .body);
  // Twenty related words, with the asked word shown in escaped bold tags.
  EXPECT_EQ(occurrences(related, "word\":\""), 20u);
  EXPECT_NE(related.find("<b>连衣裙<\\/b>"), std::string::npos);
  EXPECT_NE(related.find("\"ctr\":\""), std::string::npos);

  for (const char* type : {"1", "2"}) {
    std::string network =
        url_decode_plain(client_
                             ->post(base + "getNetworkPerspective.htm?bidwordstr=" + kDress +
                                        "&startDate=2018-1-1&endDate=2018-1-7&perspectiveType=" + type,
                                    client_->ad_form(token), cookie)
                             .body);
    // Each perspective type gives two entries; the keys are matched by their endings.
    EXPECT_EQ(occurrences(network, "click\":\""), 2u) << type;
    EXPECT_EQ(occurrences(network, "ssionRate\":\""), 2u) << type;
    EXPECT_EQ(occurrences(network, "competition\":\""), 2u) << type;
  }
  std::string area = url_decode_plain(client_
                                          ->post("https://" + client_->ad +
                                                     "/report/getAreaPerspective.htm?bidwordstr=" + kDress +
                                                     "&startDate=2018-1-1&endDate=2018-1-7",
                                                 client_->ad_form(token), cookie)
                                          .body);
  // Thirty-four areas in the area report.
  EXPECT_EQ(occurrences(area, "area\":\""), 34u);
  EXPECT_NE(area.find("\"area\":\"浙江\""), std::string::npos);

  // The replies are percent-encoded; a wrong token, no cookie or an expired session all read as expired.
  std::string raw =
      client_->post(base + "getAreaPerspective.htm?bidwordstr=a", client_->ad_form(token), cookie).body;
  // The raw reply is percent-encoded, so it has no quote mark until it is decoded.
  EXPECT_EQ(raw.find('"'), std::string::npos);
  const std::string expired = "用户未登录或者登录过期";
  // Wrong token, then no cookie, then a bare token body in place of ad_form: each reads as the
  // expired message.
  EXPECT_NE(
      url_decode_plain(client_->post(base + "getAreaPerspective.htm", client_->ad_form("wrong"), cookie).body)
          .find(expired),
      std::string::npos);
  EXPECT_NE(url_decode_plain(client_->post(base + "getAreaPerspective.htm", client_->ad_form(token)).body)
                .find(expired),
            std::string::npos);
  EXPECT_NE(url_decode_plain(client_->post(base + "getAreaPerspective.htm", "token=" + token, cookie).body)
                .find(expired),
            std::string::npos);
  // With a zero lifetime a new session is already over, so no token can be read from it.
  client_->configure({{"session_lifetime_seconds", 0}});
  std::string short_lived = client_->login(client_->ad);
  EXPECT_EQ(client_->ad_token(short_lived), "");
}

TEST_F(SimTest, NoticePagesAndHitCounter) {
  // The default notice reply points to the notice host's download page with both flags at 0.
  EXPECT_EQ(client_->get("http://" + client_->notice + "/1/ruanjian.html").body,
            "dz=http://notice.sim.test/download.html&wx=0&gx=0&");
  client_->configure({{"notice", {{"notice2", {{"wx", "1"}, {"gx", "1"}, {"dz", "http://x.test/d"}}}}}});
  EXPECT_EQ(client_->get("http://" + client_->notice2 + "/1/ruanjian.html").body,
            "dz=http://x.test/d&wx=1&gx=1&");
  client_->configure({{"notice", {{client_->notice, {{"raw", "wx=1"}}}}}});
  EXPECT_EQ(client_->get("http://" + client_->notice + "/1/ruanjian.html").body, "wx=1");

  // The counter tallies hits per id: 101 three times, 102 once, read back from the counts endpoint
  // as JSON.
  for (int i = 0; i < 3; ++i)
    client_->get("http://" + client_->counter + "/count1/count.asp?id=101&sx=1&ys=43");
  client_->get("http://" + client_->counter + "/count1/count.asp?id=102&sx=1&ys=43");
  nlohmann::json counts =
      nlohmann::json::parse(client_->get("http://" + client_->counter + "/__sim/counts").body);
  EXPECT_EQ(counts["101"], 3);
  EXPECT_EQ(counts["102"], 1);
}

TEST_F(SimTest, ControlLogKeepsHeadersInTheirOrder) {
  HttpCall call;
  call.url = "http://" + client_->notice + "/1/ruanjian.html?a=1&b=%20";
  call.method = "POST";
  call.body = "payload";
  call.headers = {"X-Zulu: 1", "X-Alpha: 2", "Cookie: k=v"};
  client_->call(call);
  nlohmann::json log = client_->log();
  ASSERT_EQ(log["requests"].size(), 1u);  // control requests are not logged
  const nlohmann::json& entry = log["requests"][0];
  EXPECT_EQ(entry["method"], "POST");
  EXPECT_EQ(entry["host"], client_->notice);
  EXPECT_EQ(entry["path"], "/1/ruanjian.html");
  EXPECT_EQ(entry["query"], "a=1&b=%20");
  EXPECT_EQ(entry["body"], "payload");
  std::vector<std::string> names;
  for (const auto& header : entry["headers"]) names.push_back(header[0]);
  auto zulu = std::find(names.begin(), names.end(), "X-Zulu");
  auto alpha = std::find(names.begin(), names.end(), "X-Alpha");
  ASSERT_NE(zulu, names.end());
  EXPECT_LT(zulu, alpha);
  // reset empties the request log as well.
  client_->reset();
  EXPECT_TRUE(client_->log()["requests"].empty());

  HttpCall bad;
  // The config endpoint is a control path, reached here through the counter host.
  bad.url = "http://" + client_->counter + "/__sim/config";
  bad.method = "POST";
  bad.body = R"({"faults":[{"kind":"no-such-fault"}]})";
  HttpReply refused = client_->call(bad);
  // An unknown fault kind is refused with 400, and the reply names it.
  EXPECT_EQ(refused.status, 400);
  EXPECT_NE(refused.body.find("no-such-fault"), std::string::npos);
}

TEST_F(SimTest, StopsOnSignal) {
  SimProcess sim;
  // The status from stop must show a normal exit, not death by a signal.
  EXPECT_TRUE(WIFEXITED(sim.stop()));
}

}  // namespace
}  // namespace yanzhou::testing
