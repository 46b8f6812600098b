// The advertising-platform login and its three collectors against the simulator.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "base/numbers.h"
#include "collector_suite.h"
#include "collectors/ad_query.h"
#include "collectors/area_collector.h"
#include "collectors/network_collector.h"
#include "collectors/related_word_collector.h"
#include "collectors/unanswered_keywords.h"
#include "history/history_reader.h"
#include "history/keyword_history.h"
#include "jobs/controls/ad_pages.h"
#include "jobs/controls/area_page.h"
#include "jobs/controls/derived_words_page.h"
#include "jobs/controls/keyword_query_page.h"
#include "jobs/controls/shell.h"
#include "jobs/job_control.h"
#include "jobs/memory_window.h"
#include "sessions/ad_session.h"
#include "support/eventually.h"
#include "support/reply_shapes.h"
#include "support/sim_client.h"
#include "support/sim_process.h"
#include "support/temp_path.h"
#include "tables/columns/area.h"
#include "tables/columns/derived.h"
#include "tables/columns/keyword_query.h"
#include "web/memory_cookie_store.h"
#include "web/transport_settings.h"

namespace yanzhou {
namespace {

using testing::eventually;
using testing::SimClient;
using testing::SimProcess;
namespace kq = columns::keyword_query;

class AdCollectorTest : public testing::CollectorSuite {
 protected:
  void SetUp() override {
    CollectorSuite::SetUp();
    config_.ad_host = sim_->variable("YANZHOU_AD_HOST");
    window_.set_text(controls::ad::kLoginButton, kAdNotConfirmed);
  }
  // The seller's login in the platform's browser page.
  void log_in_in_browser() { log_in_on_form(config_.ad_host); }
  void log_in() {
    log_in_in_browser();
    ASSERT_TRUE(confirm_ad_login(window_, browser_, session_, config_));
    ASSERT_EQ(session_.ad_account.get(), "seller");  // the nick the user info names
  }

  static std::string header(const nlohmann::json& request, const std::string& name) {
    for (const auto& line : request["headers"])
      if (line[0] == name) return line[1];
    return "";
  }
  std::vector<std::string> row(Control table, int r) {
    ResultTable& t = window_.table(table);
    std::vector<std::string> cells;
    for (int c = 0; c < t.column_count(); ++c) cells.push_back(t.cell_text(r, c));
    return cells;
  }
  std::string status() { return window_.text(controls::shell::kStatusLabel); }
  KeywordHistory* history_ = nullptr;  // where the runs keep their rows, when a test gives one

  template <class Start>
  void run_to_end(JobKind kind, Control keywords, const std::string& text, Start start) {
    window_.set_text(controls::shell::kStatusLabel, "");
    window_.set_text(keywords, text);
    start(window_, jobs_, config_, browser_, session_, history_);
    // The end text, followed by the keywords that got no answer when there are any.
    ASSERT_TRUE(eventually([&] {
      return !jobs_.running(kind) &&
             (status().starts_with("处理完毕") || status().starts_with("数据处理完毕"));
    }));
  }
  void related(const std::string& text) {
    run_to_end(JobKind::related_word, controls::derived::kKeywords, text, start_related_word_collector);
  }
  void network(const std::string& text) {
    run_to_end(JobKind::network, controls::keyword_query::kKeywords, text, start_network_collector);
  }
  void area(const std::string& text) {
    run_to_end(JobKind::area, controls::area::kKeywords, text, start_area_collector);
  }
  // The report JSON a path answers instead of its generated one (sent percent-encoded).
  void answer(const std::string& path, const std::string& json) {
    client_->configure({{"report_overrides", {{path, json}}}});
  }
};

constexpr const char* kInfo = "/bpenv/getLoginUserInfo.htm";
constexpr const char* kRelated = "/report/getRelatedBidwordList.htm";
constexpr const char* kNetwork = "/report/getNetworkPerspective.htm";
constexpr const char* kArea = "/report/getAreaPerspective.htm";

TEST_F(AdCollectorTest, LoginCaptionsAndMessages) {
  // No login in the browser: no cookies, no token.
  EXPECT_FALSE(confirm_ad_login(window_, browser_, session_, config_));
  EXPECT_EQ(window_.messages().back(), "登录失败 请检查");
  EXPECT_EQ(window_.text(controls::ad::kLoginButton), kAdNotConfirmed);

  // The user info is read as JSON: a token that is the last key of its object, or a user info in any
  // shape, is found as well.
  log_in_in_browser();
  for (const nlohmann::json& settings :
       {nlohmann::json{{"user_info_token_last", true}},
        nlohmann::json{
            {"user_info_token_last", false},
            {"reply_shape",
             {{"user_info", true}, {"shuffle_keys", true}, {"pretty", true}, {"extra_keys", true}}}}}) {
    client_->configure(settings);
    window_.set_text(controls::ad::kLoginButton, kAdNotConfirmed);
    session_.ad_token.set("");
    session_.ad_account.set("");
    EXPECT_TRUE(confirm_ad_login(window_, browser_, session_, config_)) << settings.dump();
    EXPECT_EQ(client_->ad_token(session_.ad_cookie.get()), session_.ad_token.get()) << settings.dump();
    EXPECT_EQ(session_.ad_account.get(), "seller") << settings.dump();
  }
  window_.set_text(controls::ad::kLoginButton, kAdNotConfirmed);
  client_->configure({{"reply_shape", nlohmann::json::object()}});
  mark();
  ASSERT_TRUE(confirm_ad_login(window_, browser_, session_, config_));
  EXPECT_EQ(window_.messages().back(), "登录成功 ");
  EXPECT_EQ(window_.text(controls::ad::kLoginButton), kAdLoggedIn);
  const auto info = requests(kInfo);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0]["scheme"], "https");
  EXPECT_EQ(info[0]["method"], "GET");
  EXPECT_NE(header(info[0], "Cookie").find("subway_sid="), std::string::npos);  // the HttpOnly cookie
  EXPECT_EQ(header(info[0], "Referer"), "https://" + config_.ad_host + kInfo);
  EXPECT_EQ(client_->ad_token(header(info[0], "Cookie")), session_.ad_token.get());
  EXPECT_NE(session_.ad_cookie.get().find("subway_sid="), std::string::npos);

  // Logged in: a click reloads the login page and asks nothing.
  mark();
  window_.set_text(controls::ad::kLoginBrowser, "about:blank");
  EXPECT_TRUE(confirm_ad_login(window_, browser_, session_, config_));
  EXPECT_TRUE(requests(kInfo).empty());
  EXPECT_EQ(window_.text(controls::ad::kLoginBrowser), "https://" + config_.ad_host + "/#!/login");

  // After a collector found the login expired, the click confirms in full again.
  window_.set_text(controls::ad::kLoginButton, kAdExpired);
  EXPECT_TRUE(confirm_ad_login(window_, browser_, session_, config_));
  EXPECT_EQ(requests(kInfo).size(), 1u);
}

TEST_F(AdCollectorTest, RelatedWordsRequestsAndRows) {
  log_in();
  window_.set_selected_index(controls::derived::kPeriod, 2);  // 过去一周: one day, seven days back
  answer(
      kRelated,
      R"({"data":{"list":[{"word":"<b>连衣裙<\/b>女","impression":"100","click":"1234","ctr":"523","cvr":"7",)"
      R"("avgPrice":"56","competition":"9"},{"word":"夏<b>连衣裙<\/b>","impression":"5","click":"1200",)"
      R"("ctr":"","avgPrice":"1","competition":"2"}]}})");
  for (int i = 0; i < 3; ++i)
    window_.table(controls::derived::kTable).append_row(std::vector<std::string>{"x"});
  mark();
  related("ab\r\n\r\n连衣裙");
  const auto sent = requests(kRelated);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0]["scheme"], "https");
  EXPECT_EQ(sent[0]["method"], "POST");
  EXPECT_EQ(sent[0]["query"], "bidwordstr=%61%62&theDate=" + day_text(7));
  EXPECT_EQ(sent[1]["query"], "bidwordstr=&theDate=" + day_text(7));
  EXPECT_EQ(sent[0]["body"],
            "sla=json&isAjaxRequest=true&token=" + session_.ad_token.get() +
                "&_referer=%2Ftools%2Finsight%2Fqueryresult%3Fkws%3D%25E7%2594%25B7%25E8%25A3"
                "%2585%26tab%3Dtabs-category%26start%3D%26end%3D");
  EXPECT_EQ(header(sent[0], "Referer"),
            "https://" + config_.ad_host + kRelated + "?bidwordstr=%61%62&theDate=" + day_text(7));
  EXPECT_NE(header(sent[0], "Cookie").find("subway_sid="), std::string::npos);
  // Three answers of two records each, numbered on from the three rows there; in the second record an
  // empty ctr is 0 after × 0.01, and its missing cvr leaves the cell empty (no measured zero).
  ResultTable& table = window_.table(controls::derived::kTable);
  ASSERT_EQ(table.row_count(), 9);
  EXPECT_EQ(row(controls::derived::kTable, 3),
            (std::vector<std::string>{"4", "连衣裙女", "100", "12.34", "5.23", "0.07", "56", "9"}));
  EXPECT_EQ(row(controls::derived::kTable, 4),
            (std::vector<std::string>{"5", "夏连衣裙", "5", "12", "0", "", "1", "2"}));
  EXPECT_EQ(status(), "处理完毕");
}

TEST_F(AdCollectorTest, NetworkFillsFourGroups) {
  log_in();
  window_.set_text(controls::keyword_query::kKeywords, "");
  start_network_collector(window_, jobs_, config_, browser_, session_);
  EXPECT_EQ(window_.messages().back(), "请您输入需要查询的关键词");

  const std::string record =
      R"({"name":"%s","impressionRate":"4523","impression":"77","click":"8","ctr":"523","cvr":"700",)"
      R"("avgPrice":"156","competition":"3"})";
  auto named = [&](const std::string& name, const std::string& share) {
    std::string r = record;
    r.replace(r.find("%s"), 2, name);
    r.replace(r.find("4523"), 4, share);
    return r;
  };
  // Placement and device answer with figures of their own, so groups from the wrong reply show.
  client_->configure({{"report_overrides",
                       {{std::string(kNetwork) + "?perspectiveType=1",
                         "{\"data\":{\"list\":[" + named("甲", "4523") + "," + named("乙", "1") + "," +
                             named("丙", "2") + "]}}"},
                        {std::string(kNetwork) + "?perspectiveType=2",
                         "{\"data\":{\"list\":[" + named("丁", "6000") + "," + named("戊", "3") + "]}}"}}}});
  mark();
  network(" ab");
  const auto sent = requests(kNetwork);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["query"], "bidwordstr=%20%61%62&startDate=" + day_text(1) + "&endDate=" + day_text(1) +
                                  "&perspectiveType=1");
  EXPECT_TRUE(std::string(sent[1]["query"]).ends_with("&perspectiveType=2"));
  const std::string referer =
      "&_referer=%2Ftools%2Finsight%2Fqueryresult%3Fkws%3D%2520%2561%2562"
      "%26tab%3Dtabs-region%26start%3D%26end%3D";
  EXPECT_EQ(sent[0]["body"], "sla=json&isAjaxRequest=true&token=" + session_.ad_token.get() + referer);
  EXPECT_EQ(sent[1]["body"], sent[0]["body"]);
  const auto cells = row(controls::keyword_query::kTable, 0);
  ASSERT_EQ(cells.size(), 30u);
  EXPECT_EQ(cells[0], "1");
  EXPECT_EQ(cells[1], " ab");  // as typed
  auto group = [&](int first) {
    return std::vector<std::string>(cells.begin() + first, cells.begin() + first + 7);
  };
  EXPECT_EQ(group(kq::kInSite), (std::vector<std::string>{"45.23", "77", "8", "5.23%", "7%", "1.56", "3"}));
  EXPECT_EQ(group(kq::kPc), (std::vector<std::string>{"60", "77", "8", "5.23%", "7%", "1.56", "3"}));
  EXPECT_EQ(cells[kq::kOffSite + kq::kShare], "0.02");  // the third record overwrote the second
  EXPECT_EQ(cells[kq::kWireless + kq::kShare], "0.03");
  EXPECT_EQ(status(), "数据处理完毕");
}

// A keyword without placement records gets a row of its own for its device figures, not another
// keyword's row. (A placement request without a usable answer leaves the whole keyword to a retry.)
TEST_F(AdCollectorTest, NetworkDeviceFiguresWithoutPlacementGetTheirOwnRow) {
  log_in();
  window_.table(controls::keyword_query::kTable).append_row(std::vector<std::string>{"1", "旧词"});
  client_->configure(
      {{"report_overrides", {{std::string(kNetwork) + "?perspectiveType=1", R"({"data":{"list":[]}})"}}}});
  network("甲");
  ResultTable& table = window_.table(controls::keyword_query::kTable);
  ASSERT_EQ(table.row_count(), 2);
  EXPECT_EQ(table.cell_text(0, kq::kPc), "");
  EXPECT_EQ(table.cell_text(1, kq::kKeyword), "甲");
  EXPECT_EQ(table.cell_text(1, kq::kNumber), "2");
  EXPECT_EQ(table.cell_text(1, kq::kInSite), "");
  EXPECT_NE(table.cell_text(1, kq::kPc), "");
}

TEST_F(AdCollectorTest, ExpiredLoginEndsTheRuns) {
  log_in();
  // On the first network request: caption, page and message.
  window_.select_page(controls::ad::kPages, 1);
  client_->configure({{"faults", {{{"kind", "expired_login"}, {"endpoint", kNetwork}}}}});
  mark();
  network("甲\r\n乙");
  EXPECT_EQ(requests(kNetwork).size(), 1u);
  EXPECT_EQ(window_.text(controls::ad::kLoginButton), kAdExpired);
  EXPECT_EQ(window_.page(controls::ad::kPages), 4);
  EXPECT_EQ(window_.messages().back(), "登录失效 请重新登录");
  EXPECT_EQ(window_.table(controls::keyword_query::kTable).row_count(), 0);

  // On the second: the message alone; the keyword keeps its placement groups.
  window_.set_text(controls::ad::kLoginButton, kAdLoggedIn);
  window_.select_page(controls::ad::kPages, 1);
  client_->configure({{"clear_faults", true},
                      {"faults", {{{"kind", "expired_login"}, {"endpoint", kNetwork}, {"skip", 1}}}}});
  mark();
  const std::size_t messages = window_.messages().size();
  network("甲\r\n乙");
  EXPECT_EQ(requests(kNetwork).size(), 2u);
  EXPECT_EQ(window_.text(controls::ad::kLoginButton), kAdLoggedIn);
  EXPECT_EQ(window_.page(controls::ad::kPages), 1);
  EXPECT_EQ(window_.messages().size(), messages + 1);
  ResultTable& table = window_.table(controls::keyword_query::kTable);
  ASSERT_EQ(table.row_count(), 1);
  EXPECT_NE(table.cell_text(0, kq::kInSite), "");
  EXPECT_EQ(table.cell_text(0, kq::kPc), "");
}

TEST_F(AdCollectorTest, AreaRowsPerProvince) {
  log_in();
  window_.table(controls::area::kTable).append_row(std::vector<std::string>{"1", "旧"});
  answer(kArea, R"({"data":{"list":[{"area":"浙江","impression":"9","click":"3","ctr":"700","cvr":"5",)"
                R"("avgPrice":"1234"},{"area":"江苏","impression":"1","click":"1","ctr":"1298","cvr":"0",)"
                R"("avgPrice":"7"}]}})");
  mark();
  area("男\r\nab");
  const auto sent = requests(kArea);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["scheme"], "https");
  EXPECT_EQ(sent[0]["query"], "bidwordstr=%E7%94%B7&startDate=" + day_text(1) + "&endDate=" + day_text(1));
  EXPECT_NE(std::string(sent[0]["body"]).find("kws%3D%25%45%37%25%39%34%25%42%37%26tab"), std::string::npos);
  ResultTable& table = window_.table(controls::area::kTable);
  ASSERT_EQ(table.row_count(), 4);  // emptied at the start
  EXPECT_EQ(row(controls::area::kTable, 0),
            (std::vector<std::string>{"1", "浙江", "9", "3", "7.0%", "0.0%", "12.3", "男"}));
  EXPECT_EQ(row(controls::area::kTable, 1),
            (std::vector<std::string>{"2", "江苏", "1", "1", "12.9%", "0.0%", "0.0", "男"}));
  EXPECT_EQ(row(controls::area::kTable, 3)[columns::area::kKeyword], "ab");
  EXPECT_EQ(row(controls::area::kTable, 3)[columns::area::kNumber], "4");
}

TEST_F(AdCollectorTest, RiskControlPausesAndResumesTheSameKeyword) {
  log_in();
  // The network run pauses as "暂停搜索" would, the page 登陆直通车 shows the check; once the seller
  // passed it there, "继续搜索" asks the same keyword again.
  client_->configure({{"faults", {{{"kind", "captcha"}, {"endpoint", kNetwork}, {"count", -1}}}}});
  mark();
  window_.set_text(controls::keyword_query::kKeywords, "甲\r\n乙");
  start_network_collector(window_, jobs_, config_, browser_, session_);
  ASSERT_TRUE(eventually([&] { return status().starts_with("直通车要求验证"); }));
  EXPECT_EQ(jobs_.query_pause.load(), 1);
  EXPECT_EQ(requests(kNetwork).size(), 1u);
  ASSERT_EQ(window_.check_pages().size(), 1u);
  EXPECT_EQ(window_.check_pages()[0],
            std::pair(WindowModel::LoginService::ad,
                      "https://" + config_.ad_host + "/punish?x5secdata=abc&action=captcha"));
  pass_check_on(config_.ad_host);
  jobs_.set_flag(jobs_.query_pause, 0);
  ASSERT_TRUE(eventually([&] { return !jobs_.running(JobKind::network); }));
  const auto sent = requests(kNetwork);
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0]["query"], sent[1]["query"]);
  EXPECT_EQ(window_.table(controls::keyword_query::kTable).row_count(), 2);

  // The related-word run, without pause commands, tells the seller in a message and goes on when it is
  // closed.
  client_->configure({{"faults", {{{"kind", "too_often"}, {"endpoint", kRelated}}}}});
  mark();
  related("甲");
  EXPECT_TRUE(window_.messages().back().starts_with("直通车要求验证"));
  ASSERT_EQ(requests(kRelated).size(), 2u);
  EXPECT_GT(window_.table(controls::derived::kTable).row_count(), 0);
}

// Every fault of each report leaves the run going on to its next keyword, with what it had kept.
TEST_F(AdCollectorTest, FaultsAreSurvived) {
  log_in();
  client_->configure({{"default_record_count", 2}});
  const char* kinds[] = {"delay",
                         "slow_body",
                         "reset_before_headers",
                         "reset_after_headers",
                         "http_500",
                         "garbage",
                         "truncated",
                         "empty_200",
                         "big_reply"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    for (const char* path : {kRelated, kNetwork, kArea}) {
      SCOPED_TRACE(path);
      // A byte every 5 ms of the area's thousands would outlast the run's wait: its bytes come unpaced.
      const bool long_reply = path == std::string(kArea) && kind == std::string("slow_body");
      client_->configure(
          {{"clear_faults", true},
           {"faults", {{{"kind", kind}, {"endpoint", path}, {"delay_ms", long_reply ? 0 : 5}}}}});
      if (path == std::string(kRelated)) {
        ResultTable& table = window_.table(controls::derived::kTable);
        table.delete_all_rows();
        table.append_row(std::vector<std::string>{"1", "旧词"});
        related("a\r\nb");
        ASSERT_GE(table.row_count(), 3);
        EXPECT_EQ(table.cell_text(0, columns::derived::kKeyword), "旧词");
        EXPECT_NE(table.cell_text(table.row_count() - 1, columns::derived::kKeyword).find('b'),
                  std::string::npos);
      } else if (path == std::string(kNetwork)) {
        ResultTable& table = window_.table(controls::keyword_query::kTable);
        table.delete_all_rows();
        table.append_row(std::vector<std::string>{"1", "旧词"});
        network("a\r\nb");
        ASSERT_GE(table.row_count(), 2);
        EXPECT_EQ(table.cell_text(0, kq::kKeyword), "旧词");
        EXPECT_EQ(table.cell_text(table.row_count() - 1, kq::kKeyword), "b");
        EXPECT_NE(table.cell_text(table.row_count() - 1, kq::kPc), "");
      } else {
        area("a\r\nb");
        ResultTable& table = window_.table(controls::area::kTable);
        ASSERT_GE(table.row_count(), 34);
        EXPECT_EQ(table.cell_text(table.row_count() - 1, columns::area::kKeyword), "b");
      }
      EXPECT_EQ(window_.text(controls::ad::kLoginButton), kAdLoggedIn);
    }
  }
}

// Three runs at once on one login: every request carries the whole cookie text, and the cookies each
// reply sets reach the shared text and so the later requests of every run.
TEST_F(AdCollectorTest, RunsAtOnceShareTheLogin) {
  log_in();
  client_->configure({{"report_cookies", true}, {"default_record_count", 3}});
  mark();
  std::string words;
  for (int i = 0; i < 15; ++i) words += "词" + std::to_string(i) + "\r\n";
  window_.set_text(controls::derived::kKeywords, words);
  window_.set_text(controls::keyword_query::kKeywords, words);
  window_.set_text(controls::area::kKeywords, words);
  start_related_word_collector(window_, jobs_, config_, browser_, session_);
  start_network_collector(window_, jobs_, config_, browser_, session_);
  start_area_collector(window_, jobs_, config_, browser_, session_);
  // A run that has not taken its lock yet does not count as running: wait for the rows first.
  ResultTable& network_table = window_.table(controls::keyword_query::kTable);
  ASSERT_TRUE(eventually(
      [&] {
        return window_.table(controls::derived::kTable).row_count() == 45 &&
               network_table.row_count() == 15 && network_table.cell_text(14, kq::kWireless) != "" &&
               window_.table(controls::area::kTable).row_count() == 15 * 34;
      },
      120));
  ASSERT_TRUE(eventually([&] {
    return !jobs_.running(JobKind::related_word) && !jobs_.running(JobKind::network) &&
           !jobs_.running(JobKind::area);
  }));
  std::vector<nlohmann::json> all;
  for (const char* path : {kRelated, kNetwork, kArea})
    for (auto& request : requests(path)) all.push_back(request);
  ASSERT_EQ(all.size(), 15u * 4);
  std::size_t with_sequence = 0;
  for (const auto& request : all) {
    const std::string cookie = header(request, "Cookie");
    EXPECT_NE(cookie.find("subway_sid="), std::string::npos);
    EXPECT_NE(cookie.find("_tb_token_="), std::string::npos);
    if (cookie.find("subway_seq=") != std::string::npos) ++with_sequence;
  }
  EXPECT_GE(with_sequence, all.size() - 3);  // all but the first request of each run at most
  EXPECT_NE(session_.ad_cookie.get().find("subway_seq="), std::string::npos);
}

// The platform may send its reports in any shape JSON allows: every collector's rows are those of the
// plain shape.
TEST_F(AdCollectorTest, EveryReplyShapeGivesTheSameRows) {
  log_in();
  auto collect = [&] {
    std::vector<std::vector<std::string>> rows;
    for (Control table : {controls::derived::kTable, controls::keyword_query::kTable, controls::area::kTable})
      window_.table(table).delete_all_rows();
    related("连衣裙\r\nab");
    network("甲");
    area("男");
    for (Control table : {controls::derived::kTable, controls::keyword_query::kTable, controls::area::kTable})
      for (int r = 0; r < window_.table(table).row_count(); ++r) rows.push_back(row(table, r));
    return rows;
  };
  std::vector<std::vector<std::string>> plain;
  for (const testing::NamedReplyShape& shape : testing::reply_shapes()) {
    SCOPED_TRACE(shape.name);
    nlohmann::json settings = shape.config;
    settings["default_record_count"] = 3;
    client_->configure(settings);
    std::vector<std::vector<std::string>> rows = collect();
    if (plain.empty()) {
      plain = rows;
      ASSERT_EQ(plain.size(), 3u * 2 + 1 + 34u);
      continue;
    }
    EXPECT_EQ(rows, plain);
  }
}

// Related words of a word the risk control's messages use are records like any others.
TEST_F(AdCollectorTest, DerivedWordsOfRiskControlWordsAreRows) {
  log_in();
  client_->configure({{"default_record_count", 5}});
  const std::size_t messages = window_.messages().size();
  related("抽屉滑块\r\n验证码");
  ResultTable& table = window_.table(controls::derived::kTable);
  ASSERT_EQ(table.row_count(), 10);
  EXPECT_NE(table.cell_text(0, columns::derived::kKeyword).find("滑块"), std::string::npos);
  EXPECT_EQ(window_.messages().size(), messages);
  EXPECT_EQ(status(), "处理完毕");
}

// After a risk-control answer a keyword is asked again three times at most: a run without pause
// commands then ends with a message naming the keyword, the network run stays paused until the seller
// goes on with the next keyword.
TEST_F(AdCollectorTest, RiskControlIsAskedAgainThreeTimesAtMost) {
  log_in();
  client_->configure({{"faults", {{{"kind", "captcha"}, {"endpoint", kRelated}, {"count", -1}}}}});
  mark();
  related("甲\r\n乙");
  EXPECT_EQ(requests(kRelated).size(), 4u);
  // Shown once the run has ended, so that a retry may start while the seller reads it.
  EXPECT_TRUE(eventually([&] { return window_.messages().back() == ad_risk_control_end_message("甲"); }));
  // The keyword it ended at and those never asked are left to a retry.
  EXPECT_EQ(status(), "处理完毕" + unanswered_text({"甲", "乙"}));

  client_->configure(
      {{"clear_faults", true}, {"faults", {{{"kind", "too_often"}, {"endpoint", kNetwork}, {"count", 4}}}}});
  mark();
  window_.set_text(controls::keyword_query::kKeywords, "甲\r\n乙");
  start_network_collector(window_, jobs_, config_, browser_, session_);
  for (std::size_t asked = 1; asked <= 4; ++asked) {
    ASSERT_TRUE(
        eventually([&] { return jobs_.query_pause.load() == 1 && requests(kNetwork).size() == asked; }));
    if (asked == 4) {
      EXPECT_NE(status().find("甲"), std::string::npos);
    }
    jobs_.set_flag(jobs_.query_pause, 0);
  }
  ASSERT_TRUE(
      eventually([&] { return !jobs_.running(JobKind::network) && status().starts_with("数据处理完毕"); }));
  EXPECT_EQ(requests(kNetwork).size(), 6u);  // 乙 asked by placement and by device
  ResultTable& table = window_.table(controls::keyword_query::kTable);
  ASSERT_EQ(table.row_count(), 1);
  EXPECT_EQ(table.cell_text(0, kq::kKeyword), "乙");
  EXPECT_EQ(status(), "数据处理完毕" + unanswered_text({"甲"}));
}

// A keyword whose reply broke off is told at the end, and "重新获取失败的关键词" asks just for it again,
// with the same dates, adding to the rows already there.
TEST_F(AdCollectorTest, UnansweredKeywordsAreToldAndAskedAgain) {
  log_in();
  window_.set_selected_index(controls::area::kPeriod, 2);
  client_->configure({{"faults", {{{"kind", "truncated"}, {"endpoint", kArea}, {"count", 1}}}}});
  area("甲\r\n乙");
  EXPECT_EQ(status(), "数据处理完毕" + unanswered_text({"甲"}));
  EXPECT_TRUE(eventually(
      [&] { return window_.messages().back().find("重新获取失败的关键词") != std::string::npos; }));
  ResultTable& table = window_.table(controls::area::kTable);
  ASSERT_EQ(table.row_count(), 34);
  EXPECT_EQ(jobs_.retries().keywords(JobKind::area), std::vector<std::string>{"甲"});

  window_.set_selected_index(controls::area::kPeriod, 0);  // the retry keeps the first run's dates
  window_.set_text(controls::area::kKeywords, "丙");
  mark();
  window_.set_text(controls::shell::kStatusLabel, "");
  ASSERT_TRUE(jobs_.retries().retry(JobKind::area));
  ASSERT_TRUE(eventually([&] { return !jobs_.running(JobKind::area) && status() == "数据处理完毕"; }));
  const auto sent = requests(kArea);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["query"], "bidwordstr=%E7%94%B2&startDate=" + day_text(7) + "&endDate=" + day_text(1));
  ASSERT_EQ(table.row_count(), 68);
  EXPECT_EQ(table.cell_text(67, columns::area::kKeyword), "甲");
  EXPECT_TRUE(jobs_.retries().keywords(JobKind::area).empty());
}

// Session cookies marked Secure and HttpOnly, and kept for their own host, still go with every report;
// a report redirected to another origin sends nothing there, and its keyword is told as unanswered.
TEST_F(AdCollectorTest, SecureSessionCookiesAndRedirectsElsewhere) {
  client_->configure({{"secure_session_cookies", true}, {"host_only_session_cookies", true}});
  log_in();
  client_->configure({{"default_record_count", 2}});
  related("甲");
  EXPECT_EQ(window_.table(controls::derived::kTable).row_count(), 2);

  client_->configure({{"redirect_reports", {{"status", 307}, {"to", "https://" + client_->notice}}}});
  mark();
  related("乙");
  EXPECT_EQ(status(), "处理完毕" + unanswered_text({"乙"}));
  EXPECT_EQ(window_.table(controls::derived::kTable).row_count(), 2);
  const auto sent = requests(kRelated);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["host"], config_.ad_host);
}

// Each collector's two runs on two collection days: a point of each day per row in the history, with the
// figures the table showed, and the change of 展现指数 between them (risen, fallen, added, gone) as computed
// here from the two tables.
TEST_F(AdCollectorTest, RunsAreKeptInTheHistoryWithTheirChange) {
  log_in();
  struct Case {
    HistorySource source;
    Control table;
    int keyword_column, item_column, first_figure, last_figure;
    std::size_t impressions;  // 展现指数 among the figures
    std::function<void(const std::string&)> run;
  };
  const Case cases[] = {
      {HistorySource::related_word, controls::derived::kTable, columns::derived::kKeyword, -1,
       columns::derived::kImpressions, columns::derived::kCompetition, 0,
       [&](const std::string& text) { related(text); }},
      {HistorySource::network, controls::keyword_query::kTable, kq::kKeyword, -1, kq::kInSite,
       kq::kWireless + kq::kGroupSize - 1, 1, [&](const std::string& text) { network(text); }},
      {HistorySource::area, controls::area::kTable, columns::area::kKeyword, columns::area::kProvince,
       columns::area::kImpressions, columns::area::kAveragePrice, 0,
       [&](const std::string& text) { area(text); }},
  };
  const std::filesystem::path folder = testing::temp_path("yanzhou-ad-history");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.source));
    std::filesystem::remove_all(folder);
    std::string day = "2026-12-01";
    KeywordHistory history((folder / "history.db").string(), [&] { return day; });
    history_ = &history;
    using Key = std::pair<std::string, std::string>;  // keyword, item
    using Rows = std::map<Key, std::vector<std::string>>;
    auto run_with_history = [&] {
      c.run("连衣裙\r\n毛衣\r\n");
      Rows rows;
      ResultTable& table = window_.table(c.table);
      for (int r = 0; r < table.row_count(); ++r) {
        Key key{table.cell_text(r, c.keyword_column),
                c.item_column < 0 ? "" : table.cell_text(r, c.item_column)};
        for (int f = c.first_figure; f <= c.last_figure; ++f) rows[key].push_back(table.cell_text(r, f));
      }
      table.delete_all_rows();
      return rows;
    };
    client_->configure({{"record_counts", {{"连衣裙", 5}, {"毛衣", 5}}}, {"figure_seed", 1}});
    const Rows first = run_with_history();
    day = "2026-12-02";
    client_->configure({{"record_counts", {{"连衣裙", 6}, {"毛衣", 4}}}, {"figure_seed", 2}});
    const Rows second = run_with_history();
    ASSERT_FALSE(first.empty());
    history_ = nullptr;

    auto opened = history.open();
    ASSERT_TRUE(opened);
    HistoryDatabase& database = **opened;
    for (const auto& [key, figures] : second) {
      SCOPED_TRACE(key.first + " " + key.second);
      auto points = keyword_history(database, c.source, key.first);
      ASSERT_TRUE(points);
      std::vector<HistoryEntry> of_item;
      for (const HistoryEntry& entry : *points)
        if (entry.item == key.second) of_item.push_back(entry);
      ASSERT_EQ(of_item.size(), first.count(key) ? 2u : 1u);
      EXPECT_EQ(of_item.back().day, "2026-12-02");
      EXPECT_EQ(of_item.back().cells, figures);
      EXPECT_EQ(of_item.back().account, "seller");
      if (first.count(key)) {
        EXPECT_EQ(of_item.front().day, "2026-12-01");
        EXPECT_EQ(of_item.front().cells, first.at(key));
      }
    }

    std::map<Key, HistoryChange> expected, found;
    std::map<Key, std::optional<double>> expected_percent, found_percent;
    for (const auto& [key, figures] : second) {
      if (!first.count(key)) {
        expected[key] = HistoryChange::added;
        continue;
      }
      const double before = read_number(first.at(key)[c.impressions]),
                   after = read_number(figures[c.impressions]);
      expected[key] = after > before   ? HistoryChange::risen
                      : after < before ? HistoryChange::fallen
                                       : HistoryChange::same;
      if (before != 0) expected_percent[key] = (after - before) / before * 100.0;
    }
    for (const auto& [key, figures] : first)
      if (!second.count(key)) expected[key] = HistoryChange::gone;
    auto last = last_run(database, c.source);
    ASSERT_TRUE(last && *last);
    auto changes = run_changes(database, **last, c.impressions);
    ASSERT_TRUE(changes);
    for (const ChangeRow& row : *changes) {
      found[{row.keyword, row.item}] = row.change;
      if (row.percent) found_percent[{row.keyword, row.item}] = row.percent;
    }
    EXPECT_EQ(found, expected);
    ASSERT_EQ(found_percent.size(), expected_percent.size());
    for (const auto& [key, percent] : expected_percent) EXPECT_NEAR(*found_percent[key], *percent, 1e-9);
    auto count = [&](HistoryChange change) {
      return std::count_if(expected.begin(), expected.end(),
                           [&](const auto& e) { return e.second == change; });
    };
    const long words_move = c.source == HistorySource::related_word ? 1 : 0;
    EXPECT_EQ(count(HistoryChange::added), words_move);
    EXPECT_EQ(count(HistoryChange::gone), words_move);
    EXPECT_GT(count(HistoryChange::risen), 0);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace yanzhou
