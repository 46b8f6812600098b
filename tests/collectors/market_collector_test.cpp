#include "collectors/market_collector.h"
#include "collectors/unanswered_keywords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include "base/numbers.h"
#include "collector_suite.h"
#include "history/history_reader.h"
#include "history/keyword_history.h"
#include "jobs/controls/market_page.h"
#include "jobs/controls/shell.h"
#include "jobs/job_control.h"
#include "jobs/memory_window.h"
#include "sessions/advisor_session.h"
#include "sessions/service_config.h"
#include "sessions/session_texts.h"
#include "sim/market_data.h"
#include "support/eventually.h"
#include "support/reply_shapes.h"
#include "support/sim_client.h"
#include "support/sim_process.h"
#include "support/temp_path.h"
#include "tables/columns/market.h"
#include "web/memory_cookie_store.h"
#include "web/transport_settings.h"

namespace yanzhou {
namespace {

namespace page = controls::market;
namespace col = columns::market;
using testing::eventually;
using testing::SimClient;
using testing::SimProcess;

class MarketCollectorTest : public testing::CollectorSuite {
 protected:
  void SetUp() override {
    CollectorSuite::SetUp();
    config_.advisor_host = sim_->variable("YANZHOU_ADVISOR_HOST");
    config_.market_host = sim_->variable("YANZHOU_MARKET_HOST");
    // The seller's login in the browser, then its confirmation.
    log_in_on_form(config_.advisor_host);
    ASSERT_TRUE(confirm_advisor_login(window_, browser_, session_, config_));
  }
  // Starts a run over `keywords` and waits for its end.
  void run(const std::string& keywords) {
    window_.set_text(controls::shell::kStatusLabel, "");
    window_.set_text(page::kKeywords, keywords);
    start_market_collector(window_, jobs_, config_, browser_, session_, market_memory_);
    ASSERT_TRUE(eventually([&] { return !jobs_.running(JobKind::market) && ended(); }));
  }
  bool ended() {
    std::string status = window_.text(controls::shell::kStatusLabel);
    return status.starts_with("关键词已经处理完毕") || status.starts_with("生意参谋登录已失效");
  }
  // The market requests since the last mark.
  std::vector<nlohmann::json> market_requests() { return requests("/searchword/relatedWord.json"); }
  // Starts a new round of a table-driven test: the faults cleared, the log marked, the table emptied.
  void next_round(const nlohmann::json& config) {
    mark();
    nlohmann::json settings = config;
    settings["clear_faults"] = true;
    client_->configure(settings);
    window_.table(page::kTable).delete_all_rows();
  }
  std::vector<std::string> column(int c) {
    ResultTable& table = window_.table(page::kTable);
    std::vector<std::string> values;
    for (int r = 0; r < table.row_count(); ++r) values.push_back(table.cell_text(r, c));
    return values;
  }
};

TEST_F(MarketCollectorTest, AskForALoginFirst) {
  MemoryWindow fresh;
  start_market_collector(fresh, jobs_, config_, browser_, session_, market_memory_);
  EXPECT_EQ(fresh.messages(), std::vector<std::string>{"请您先登录淘宝账号"});
  EXPECT_TRUE(market_requests().empty());
}

// A list without a selection asks as the window's last run did; another window's memory starts afresh.
TEST_F(MarketCollectorTest, ListsWithoutASelectionAskAsTheWindowsLastRun) {
  auto last_query = [&] { return std::string(market_requests().back()["query"]); };
  window_.set_selected_index(page::kPeriod, 2);  // 最近30天
  window_.set_selected_index(page::kDevice, 1);  // PC端
  run("a\r\n");
  window_.set_selected_index(page::kPeriod, -1);
  window_.set_selected_index(page::kDevice, -1);
  run("b\r\n");
  EXPECT_NE(last_query().find("&dateType=recent30&device=1&keyword=%62&"), std::string::npos) << last_query();
  MarketMemory other_window;
  window_.set_text(controls::shell::kStatusLabel, "");
  start_market_collector(window_, jobs_, config_, browser_, session_, other_window);
  ASSERT_TRUE(eventually([&] { return !jobs_.running(JobKind::market) && ended(); }));
  EXPECT_NE(last_query().find("&dateType=recent1&device=0&keyword=%62&"), std::string::npos) << last_query();
}

// Two runs on two collection days: each word's history has a point of each day with the figures the table
// showed, and the change table holds the rise or fall of 搜索人气 and the words added and gone.
TEST_F(MarketCollectorTest, RunsAreKeptInTheHistoryWithTheirChange) {
  const std::filesystem::path folder = testing::temp_path("yanzhou-market-history");
  std::filesystem::remove_all(folder);
  std::string day = "2026-12-01";
  KeywordHistory history((folder / "history.db").string(), [&] { return day; });
  using Rows = std::map<std::string, std::vector<std::string>>;  // word → its figures as the table shows them
  auto run_with_history = [&] {
    window_.set_text(controls::shell::kStatusLabel, "");
    window_.set_text(page::kKeywords, "连衣裙\r\n毛衣\r\n");
    start_market_collector(window_, jobs_, config_, browser_, session_, market_memory_, &history);
    EXPECT_TRUE(eventually([&] { return !jobs_.running(JobKind::market) && ended(); }));
    Rows rows;
    ResultTable& table = window_.table(page::kTable);
    for (int r = 0; r < table.row_count(); ++r)
      for (int c = col::kPopularity; c <= col::kDealCost; ++c)
        rows[table.cell_text(r, col::kKeyword)].push_back(table.cell_text(r, c));
    table.delete_all_rows();
    return rows;
  };
  client_->configure({{"record_counts", {{"连衣裙", 5}, {"毛衣", 5}}}});
  const Rows first = run_with_history();
  day = "2026-12-02";
  client_->configure({{"record_counts", {{"连衣裙", 6}, {"毛衣", 4}}}, {"figure_seed", 2}});
  const Rows second = run_with_history();
  ASSERT_EQ(first.size(), 10u);
  ASSERT_EQ(second.size(), 10u);

  auto opened = history.open();
  ASSERT_TRUE(opened);
  HistoryDatabase& database = **opened;
  for (const auto& [word, figures] : second) {
    SCOPED_TRACE(word);
    auto points = keyword_history(database, HistorySource::market, word);
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), first.count(word) ? 2u : 1u);
    EXPECT_EQ(points->back().day, "2026-12-02");
    EXPECT_EQ(points->back().cells, figures);
    EXPECT_EQ(points->back().account, session_.advisor_account.get());
    if (first.count(word)) {
      EXPECT_EQ(points->front().cells, first.at(word));
    }
  }

  std::map<std::string, std::pair<HistoryChange, std::optional<double>>> expected, found;
  for (const auto& [word, figures] : second) {
    if (!first.count(word)) {
      expected[word] = {HistoryChange::added, std::nullopt};
      continue;
    }
    const double before = read_number(first.at(word)[0]), after = read_number(figures[0]);
    expected[word] = {after > before   ? HistoryChange::risen
                      : after < before ? HistoryChange::fallen
                                       : HistoryChange::same,
                      (after - before) / before * 100.0};
  }
  for (const auto& [word, figures] : first)
    if (!second.count(word)) expected[word] = {HistoryChange::gone, std::nullopt};
  auto last = last_run(database, HistorySource::market);
  ASSERT_TRUE(last && *last);
  auto changes = run_changes(database, **last, 0);
  ASSERT_TRUE(changes);
  for (const ChangeRow& row : *changes) found[row.keyword] = {row.change, row.percent};
  ASSERT_EQ(found.size(), expected.size());
  for (const auto& [word, change] : expected) {
    SCOPED_TRACE(word);
    ASSERT_TRUE(found.count(word));
    EXPECT_EQ(found[word].first, change.first);
    EXPECT_EQ(found[word].second.has_value(), change.second.has_value());
    if (change.second) {
      EXPECT_NEAR(*found[word].second, *change.second, 1e-9);
    }
  }
  EXPECT_EQ(std::count_if(expected.begin(), expected.end(),
                          [](const auto& entry) { return entry.second.first == HistoryChange::added; }),
            1);
  EXPECT_EQ(std::count_if(expected.begin(), expected.end(),
                          [](const auto& entry) { return entry.second.first == HistoryChange::gone; }),
            1);

  // A keyword whose reply broke is not kept as asked: its words do not count as gone the next time.
  day = "2026-12-03";
  client_->configure(
      {{"faults", {{{"kind", "http_500"}, {"endpoint", "/searchword/relatedWord.json"}, {"count", 1}}}}});
  const Rows third = run_with_history();
  ASSERT_EQ(third.size(), 4u);  // 毛衣's words only
  last = last_run(database, HistorySource::market);
  ASSERT_TRUE(last && *last);
  changes = run_changes(database, **last, 0);
  ASSERT_TRUE(changes);
  EXPECT_EQ(changes->size(), 4u);
  for (const ChangeRow& row : *changes) EXPECT_EQ(row.asked, "毛衣") << row.keyword;
  std::filesystem::remove_all(folder);
}

// A history file that is no database: the seller reads one message, and the runs collect as usual.
TEST_F(MarketCollectorTest, ACorruptHistoryIsToldOnceAndTheRunsCollect) {
  const std::filesystem::path folder = testing::temp_path("yanzhou-corrupt-history");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "history.db").string();
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string junk(8192, '\x5a');
    std::fwrite(junk.data(), 1, junk.size(), file);
    std::fclose(file);
  }
  KeywordHistory history(path, [] { return std::string("2026-12-01"); });
  client_->configure({{"record_counts", {{"连衣裙", 5}}}});
  for (int round = 0; round < 2; ++round) {
    window_.set_text(controls::shell::kStatusLabel, "");
    window_.set_text(page::kKeywords, "连衣裙\r\n");
    start_market_collector(window_, jobs_, config_, browser_, session_, market_memory_, &history);
    ASSERT_TRUE(eventually([&] { return !jobs_.running(JobKind::market) && ended(); }));
  }
  EXPECT_EQ(window_.table(page::kTable).row_count(), 5);  // the second run skips the words it has
  std::vector<std::string> told;
  for (const std::string& message : window_.messages())
    if (message.find("关键词历史") != std::string::npos) told.push_back(message);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].starts_with("关键词历史数据库已损坏或不可识别，本次运行不记录历史，采集照常进行"))
      << told[0];
  EXPECT_FALSE(history.enabled());
  std::filesystem::remove_all(folder);
}

TEST_F(MarketCollectorTest, SendsTheExactRequest) {
  window_.set_selected_index(page::kPeriod, 1);  // 最近7天
  window_.set_selected_index(page::kDevice, 2);  // 无线端
  run("ab\r\n\r\n连衣裙\r\n");
  std::vector<nlohmann::json> requests = market_requests();
  ASSERT_EQ(requests.size(), 3u);  // the empty middle line too; the final line break adds none
  std::string query = requests[0]["query"];
  const std::string expected =
      "dateRange=" + day_text(7) + "%7C" + day_text(1) +
      "&dateType=recent7&device=2&keyword=%61%62&sycmToken=" + session_.advisor_token.get() + "&_=";
  ASSERT_TRUE(query.starts_with(expected)) << query;
  EXPECT_TRUE(std::regex_match(query.substr(expected.size()), std::regex("[0-9]{13}")));
  EXPECT_NE(std::string(requests[1]["query"]).find("&keyword=&sycmToken="), std::string::npos);
  EXPECT_NE(std::string(requests[2]["query"]).find("&keyword=%E8%BF%9E%E8%A1%A3%E8%A3%99&"),
            std::string::npos);
  EXPECT_EQ(requests[0]["scheme"], "https");
  std::vector<std::string> names;
  std::string cookie;
  for (const auto& header : requests[0]["headers"]) {
    names.push_back(header[0]);
    if (header[0] == "Cookie") cookie = header[1];
  }
  EXPECT_NE(cookie.find("cookie2="), std::string::npos);  // the HttpOnly session cookie
  const std::vector<std::string> defaults = {"User-Agent",      "Accept",       "Accept-Encoding",
                                             "Accept-Language", "Content-Type", "Cache-Control",
                                             "Cookie"};
  std::vector<std::string> sent;
  for (const std::string& name : names)
    if (std::find(defaults.begin(), defaults.end(), name) != defaults.end()) sent.push_back(name);
  EXPECT_EQ(sent, defaults);  // the default lines, in their order
}

// The rows against the simulator's own figures, converted here by the rules: halves away from zero with
// the 1e-12 nudge, %.13g forms, the whole fen of p4pAmt × 0.01.
TEST_F(MarketCollectorTest, RowsAndConversions) {
  client_->configure({{"record_counts", {{"连衣裙", 6}}}});
  run("连衣裙");
  sim::MarketQuery query{"连衣裙", day_text(1) + "|" + day_text(1), "recent1", "0"};
  nlohmann::json reply = nlohmann::json::parse(sim::market_reply(query, 6, 1));
  auto g13 = [](double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.13g", value);
    return std::string(text);
  };
  auto whole = [](double value) { return std::floor(value + 1e-12 + 0.5); };
  ResultTable& table = window_.table(page::kTable);
  ASSERT_EQ(table.row_count(), 6);
  for (int r = 0; r < 6; ++r) {
    const auto& record = reply["data"][static_cast<std::size_t>(r)];
    double suv = record["suv"], goods = record["onlineGoodsCnt"], conv = record["payConvRate"];
    double price = static_cast<double>(record["p4pAmt"].get<long>()) * 0.01;
    std::vector<std::string> expected = {std::to_string(r + 1),
                                         record["keyword"],
                                         g13(whole(suv)),
                                         g13(whole(record["shv"].get<double>())),
                                         g13(record["clickRate"].get<double>() * 100) + "%",
                                         g13(record["tmClickRatio"].get<double>() * 100) + "%",
                                         g13(whole(goods)),
                                         g13(price),
                                         g13(conv * 100) + "%",
                                         g13(whole(suv / goods * 1000)),
                                         g13(whole(price * 100 / std::stod(g13(conv * 100))))};
    for (int c = 0; c <= col::kDealCost; ++c)
      EXPECT_EQ(table.cell_text(r, c), expected[static_cast<std::size_t>(c)]) << r << "," << c;
  }
}

// Words already in the table are skipped, also those of earlier runs; a row the seller deleted comes back
// in the next run, numbered from 1 again.
TEST_F(MarketCollectorTest, SkipsWordsAlreadyInTheTable) {
  client_->configure({{"record_counts", {{"连衣裙", 5}}}});
  run("连衣裙");
  std::vector<std::string> first = column(col::kKeyword);
  ASSERT_EQ(first.size(), 5u);
  ResultTable& table = window_.table(page::kTable);
  table.delete_row(2);
  {
    auto locked = table.lock();  // the seller sorts: the rows move, the words stay
    std::reverse(locked.rows().begin(), locked.rows().end());
    locked.note(kRowsReshaped);
  }
  run("连衣裙");
  ASSERT_EQ(table.row_count(), 5);
  EXPECT_EQ(table.cell_text(4, col::kKeyword), first[2]);
  EXPECT_EQ(table.cell_text(4, col::kNumber), "1");
}

// Each keyword's own row: its record when the related words hold it, else a row of the keyword with
// popularity 0 and nothing else; none for a keyword without records. Words already in the table count
// again (no duplicate check in this mode).
TEST_F(MarketCollectorTest, SingleWordMode) {
  client_->configure(
      {{"record_counts", {{"连衣裙", 5}, {"无货", 0}, {"毛衣", 4}}}, {"keywords_left_out", {"毛衣"}}});
  window_.set_checked(page::kSingleWordsOnly, true);
  run("连衣裙\r\n无货\r\n 毛衣 \r\n连衣裙");
  EXPECT_EQ(column(col::kKeyword), (std::vector<std::string>{"连衣裙", "毛衣", "连衣裙"}));
  EXPECT_EQ(column(col::kNumber), (std::vector<std::string>{"1", "2", "3"}));
  ResultTable& table = window_.table(page::kTable);
  EXPECT_NE(table.cell_text(0, col::kPopularity), "");
  EXPECT_NE(table.cell_text(0, col::kClickRate), "");
  EXPECT_EQ(table.cell_text(1, col::kPopularity), "0");
  for (int c = col::kHeat; c <= col::kDealCost; ++c) EXPECT_EQ(table.cell_text(1, c), "") << c;
  EXPECT_EQ(market_requests().size(), 4u);
}

TEST_F(MarketCollectorTest, PauseContinueAndStop) {
  client_->configure(
      {{"default_record_count", 3}, {"faults", {{{"kind", "delay"}, {"delay_ms", 300}, {"count", 100}}}}});
  window_.set_text(page::kKeywords, "a\r\nb\r\nc\r\nd\r\ne\r\nf");
  start_market_collector(window_, jobs_, config_, browser_, session_, market_memory_);
  ASSERT_TRUE(eventually([&] { return window_.table(page::kTable).row_count() > 0; }));
  jobs_.set_flag(jobs_.market_pause, 1);
  ASSERT_TRUE(eventually([&] { return window_.text(controls::shell::kStatusLabel) == "已经暂停获取"; }));
  int rows = window_.table(page::kTable).row_count();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(window_.table(page::kTable).row_count(), rows);  // nothing while paused
  jobs_.set_flag(jobs_.market_pause, 0);
  ASSERT_TRUE(eventually([&] { return window_.table(page::kTable).row_count() > rows; }));
  jobs_.set_flag(jobs_.market_stop, 1);
  ASSERT_TRUE(eventually([&] { return !jobs_.running(JobKind::market); }));
  EXPECT_EQ(window_.text(controls::shell::kStatusLabel), "关键词已经处理完毕");
  EXPECT_LT(market_requests().size(), 6u);
}

TEST_F(MarketCollectorTest, TheStopMarkerEndsTheRunBeforeItsFirstKeyword) {
  jobs_.raise_stop_marker();
  run("a\r\nb");
  EXPECT_TRUE(market_requests().empty());
  EXPECT_EQ(window_.table(page::kTable).row_count(), 0);
}

// The login gone: the run ends with a text that says so, the rows stay, the button asks for a login.
TEST_F(MarketCollectorTest, TheLoginGoneEndsTheRun) {
  client_->configure(
      {{"default_record_count", 2},
       {"faults", {{{"kind", "expired_login"}, {"endpoint", "/searchword/relatedWord.json"}}}}});
  window_.table(page::kTable).append_row(std::vector<std::string>{"1", "旧词"});
  run("a\r\nb");
  EXPECT_TRUE(window_.text(controls::shell::kStatusLabel).starts_with("生意参谋登录已失效"));
  EXPECT_EQ(window_.text(page::kLoginButton), "点击登录淘宝账号");
  EXPECT_EQ(column(col::kKeyword), std::vector<std::string>{"旧词"});
  EXPECT_EQ(market_requests().size(), 1u);
}

// The risk control pauses the run as "暂停" would and says why, and the login window comes up on the check
// page the answer names (the service's home without one); once the seller passed it there, "继续" asks
// for the same keyword again.
TEST_F(MarketCollectorTest, RiskControlPausesTheRunAndShowsTheCheck) {
  for (const char* kind : {"captcha", "too_often"}) {
    SCOPED_TRACE(kind);
    const bool slider = std::string(kind) == "captcha";
    next_round(
        {{"default_record_count", 2},
         {"faults",
          {{{"kind", kind}, {"endpoint", "/searchword/relatedWord.json"}, {"count", slider ? -1 : 1}}}}});
    window_.set_text(page::kKeywords, "a\r\nb");
    start_market_collector(window_, jobs_, config_, browser_, session_, market_memory_);
    ASSERT_TRUE(eventually(
        [&] { return window_.text(controls::shell::kStatusLabel).starts_with("生意参谋要求验证"); }));
    EXPECT_EQ(jobs_.market_pause.load(), 1);
    EXPECT_EQ(window_.table(page::kTable).row_count(), 0);
    ASSERT_FALSE(window_.check_pages().empty());
    EXPECT_EQ(window_.check_pages().back(),
              std::pair(WindowModel::LoginService::advisor,
                        slider ? "https://" + config_.market_host + "/punish?x5secdata=abc&action=captcha"
                               : "https://" + config_.advisor_host + "/"));
    if (slider) pass_check_on(config_.market_host);
    jobs_.set_flag(jobs_.market_pause, 0);
    ASSERT_TRUE(eventually([&] { return !jobs_.running(JobKind::market); }));
    EXPECT_EQ(window_.table(page::kTable).row_count(), 4);
    std::vector<nlohmann::json> requests = market_requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(std::string(requests[1]["query"]).find("keyword=%61&"), std::string::npos);  // a again
  }
}

// Every fault of the market endpoint leaves the run going: the faulted keyword adds what its reply
// allows, the next one its rows, and nothing collected before is lost.
TEST_F(MarketCollectorTest, FaultsAreSurvived) {
  struct Case {
    const char* kind;
    int rows_of_a;  // rows the faulted keyword still adds
  };
  const Case cases[] = {{"delay", 2},
                        {"slow_body", 2},
                        {"reset_before_headers", 0},
                        {"reset_after_headers", 0},
                        {"http_500", 0},
                        {"garbage", 0},
                        {"truncated", 0},
                        {"empty_200", 0},
                        {"big_reply", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    nlohmann::json fault = {{"kind", c.kind}, {"endpoint", "/searchword/relatedWord.json"}, {"delay_ms", 5}};
    next_round({{"default_record_count", 2}, {"faults", {fault}}});
    window_.table(page::kTable).append_row(std::vector<std::string>{"1", "旧词"});
    run("a\r\nb");
    // A keyword that got no reply at all is told at the end (and offered to a retry).
    EXPECT_EQ(window_.text(controls::shell::kStatusLabel),
              "关键词已经处理完毕" + (c.rows_of_a > 0 ? std::string() : unanswered_text({"a"})));
    std::vector<std::string> words = column(col::kKeyword);
    ASSERT_EQ(words.size(), static_cast<std::size_t>(1 + c.rows_of_a + 2));
    EXPECT_EQ(words[0], "旧词");
    EXPECT_NE(words.back().find('b'), std::string::npos);  // a word of the next keyword
  }
}

// Key order, white space, escapes, numbers as strings and unknown keys change no row.
TEST_F(MarketCollectorTest, EveryReplyShapeGivesTheSameRows) {
  std::vector<std::vector<std::string>> plain;
  for (const testing::NamedReplyShape& shape : testing::reply_shapes()) {
    SCOPED_TRACE(shape.name);
    nlohmann::json settings = shape.config;
    settings["default_record_count"] = 4;
    next_round(settings);
    run("连衣裙\r\nab");
    std::vector<std::vector<std::string>> rows;
    ResultTable& table = window_.table(page::kTable);
    for (int r = 0; r < table.row_count(); ++r) {
      std::vector<std::string> cells;
      for (int c = 0; c < table.column_count(); ++c) cells.push_back(table.cell_text(r, c));
      rows.push_back(cells);
    }
    if (plain.empty()) {
      plain = rows;
      ASSERT_EQ(plain.size(), 8u);
      continue;
    }
    EXPECT_EQ(rows, plain);
  }
}

// The risk control still answering after three more asks: the run stays paused, then the seller's
// "继续" goes on with the next keyword, and the keyword is told at the end.
TEST_F(MarketCollectorTest, RiskControlIsAskedAgainThreeTimesAtMost) {
  next_round(
      {{"default_record_count", 2},
       {"faults", {{{"kind", "captcha"}, {"endpoint", "/searchword/relatedWord.json"}, {"count", 4}}}}});
  window_.set_text(page::kKeywords, "a\r\nb");
  start_market_collector(window_, jobs_, config_, browser_, session_, market_memory_);
  for (std::size_t asked = 1; asked <= 4; ++asked) {
    ASSERT_TRUE(
        eventually([&] { return jobs_.market_pause.load() == 1 && market_requests().size() == asked; }));
    const std::string status = window_.text(controls::shell::kStatusLabel);
    EXPECT_TRUE(status.starts_with("生意参谋要求验证")) << status;
    EXPECT_EQ(status.find("“a”") != std::string::npos, asked == 4) << status;
    jobs_.set_flag(jobs_.market_pause, 0);
  }
  ASSERT_TRUE(eventually([&] { return !jobs_.running(JobKind::market) && ended(); }));
  EXPECT_EQ(market_requests().size(), 5u);
  EXPECT_EQ(window_.table(page::kTable).row_count(), 2);  // b's words
  EXPECT_EQ(window_.text(controls::shell::kStatusLabel), "关键词已经处理完毕" + unanswered_text({"a"}));
}

}  // namespace
}  // namespace yanzhou
