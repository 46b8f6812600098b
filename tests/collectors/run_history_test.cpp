/*
 * Checks how RunHistory reports a keyword history database whose file opens but whose tables are
 * damaged. SetUp records one keyword through a first RunHistory, then overwrites everything past
 * the first page with 'x'. Recording into that file fails on the recording's thread, and the
 * failure reaches the MemoryWindow as a single message while collection goes on. After that
 * message the KeywordHistory reports itself disabled. One test shows the message comes at the next
 * keyword and never again, even in a later run on the same history. The other shows a failure at
 * the run's last keyword is told when the RunHistory ends.
 */
#include "collectors/run_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jobs/memory_window.h"
#include "support/temp_path.h"
#include "tables/columns/market.h"

namespace yanzhou {
namespace {

namespace fs = std::filesystem;

constexpr int kPage = 4096;  // SQLite's page

// A full market row of "1"s with the given word in the keyword column.
std::vector<std::string> market_row(const std::string& word) {
  std::vector<std::string> row(columns::market::kDealCost + 1, "1");
  row[columns::market::kKeyword] = word;
  return row;
}

// A history whose file opens (its first page, the schema, is whole) but whose tables are damaged: the
// failure is found by the recording's thread, while the run asks its next keyword.
class RunHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    {
      // This RunHistory is ended before the file is checked and damaged.
      RunHistory first(&history_, window_, run());
      first.keep(market_row("裙"));
      first.end_keyword("裙", true);
    }
    ASSERT_FALSE(fs::exists(path_ + "-wal"));  // all of it in the file
    const auto size = static_cast<std::size_t>(fs::file_size(path_));
    // More than two pages, so table pages lie past the first one.
    ASSERT_GT(size, 2u * kPage);
    std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
    // Page one, the schema, is kept whole so the file still opens.
    file.seekp(kPage);
    file << std::string(size - kPage, 'x');
  }
  void TearDown() override { fs::remove_all(folder_); }

  HistoryRun run() {
    return {HistorySource::market, "2026-12-02", "7", "2026-11-24", "2026-11-30", "2", "卖家甲"};
  }
  void expect_told_once() {
    ASSERT_EQ(window_.messages().size(), 1u);
    EXPECT_TRUE(window_.messages()[0].starts_with(
        "关键词历史数据库已损坏或不可识别，本次运行不记录历史，采集照常进行"))
        << window_.messages()[0];
    EXPECT_FALSE(history_.enabled());
  }

  const fs::path folder_ = testing::temp_path("yanzhou-run-history");
  const std::string path_ = (folder_ / "history.db").string();
  // A fixed clock, so every record gets the same day whenever the test runs.
  KeywordHistory history_{path_, [] { return std::string("2026-12-02"); }};
  MemoryWindow window_;
};

TEST_F(RunHistoryTest, AFailureOfTheWriterIsToldAtTheNextKeywordOnce) {
  {
    RunHistory run_history(&history_, window_, run());
    // Opening the damaged history tells nothing; the failure shows only once recording runs.
    EXPECT_TRUE(window_.messages().empty());
    run_history.keep(market_row("裙"));
    run_history.end_keyword("裙", true);
    run_history.keep(market_row("鞋"));
    run_history.end_keyword("鞋", true);
    // By the second keyword the first keyword's failure has been told.
    expect_told_once();
    run_history.keep(market_row("帽"));
    run_history.end_keyword("帽", true);
  }
  // A later run on the now-disabled history adds no message, so the count stays one.
  RunHistory later(&history_, window_, run());
  later.keep(market_row("裙"));
  later.end_keyword("裙", true);
  expect_told_once();
}

TEST_F(RunHistoryTest, AFailureOfTheLastKeywordIsToldAtTheRunsEnd) {
  {
    RunHistory run_history(&history_, window_, run());
    run_history.keep(market_row("裙"));
    run_history.end_keyword("裙", true);
  }
  // Ending the RunHistory is what surfaces the last keyword's failure.
  expect_told_once();
}

}  // namespace
}  // namespace yanzhou
