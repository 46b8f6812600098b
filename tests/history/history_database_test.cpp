/*
 * Drives HistoryDatabase through HistoryWriter, which records the rows each asked keyword returned
 * in a run, and through the reader functions keyword_history, last_run and run_changes. The tests
 * cover what survives a reopen, how the last run is compared with the previous run of the same
 * query, and how one word's history spans asks and days. They also check that duplicate rows are
 * both kept and that a session's word ids are dropped after another connection clears the history.
 * Finally they check that files that are not a history are refused with their failure kind, and
 * that clearing empties everything. Each test gets a fresh folder from the fixture.
 */
#include "history/history_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "history/history_reader.h"
#include "history/history_writer.h"
#include "support/temp_path.h"

namespace yanzhou {
namespace {

namespace fs = std::filesystem;

// Each test starts in an empty folder that is deleted again afterwards, so no database outlives
// its test.
class HistoryDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removing first drops anything left at the same temporary path by an earlier, aborted run.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Records a non-fatal failure with the failure's text and returns null, so callers still ASSERT
  // on the pointer.
  std::unique_ptr<HistoryDatabase> open() {
    auto opened = HistoryDatabase::open(path_);
    EXPECT_TRUE(opened) << (opened ? "" : history_failure_text(opened.fault()));
    return opened ? std::move(*opened) : nullptr;
  }

  // folder_ is declared before path_, so it is already initialised when path_ is built from it.
  const fs::path folder_ = testing::temp_path("yanzhou-history");
  const std::string path_ = (folder_ / "history.db").string();
};

// Market rows as the collector appends them: 编号, 关键词, then the nine figures.
std::vector<std::string> market_row(const std::string& keyword, const std::string& popularity) {
  // Index 0 is the number, index 1 the word, and indices 2 to 10 the nine figures; the last one,
  // "—", is not a number.
  return {"1", keyword, popularity, "20", "3.5%", "12.5%", "300", "0.85", "1.20%", "0.5", "—"};
}

HistoryLayout market_layout() {
  HistoryLayout layout;
  // Nine figure columns, 2 to 10: cells and values index 0 is column 2, the popularity, and index
  // 8 is column 10.
  for (int c = 2; c <= 10; ++c) layout.figure_columns.push_back(c);
  return layout;
}

// Only the day differs between calls, so runs made with this helper count as the same query.
HistoryRun market_run(const std::string& day) {
  return {HistorySource::market, day, "7", "2026-11-24", "2026-11-30", "2", "卖家甲"};
}

// The first session's writer and database are destroyed at the end of the block, so the second
// half sees only what was committed.
TEST_F(HistoryDatabaseTest, KeepsEachRunsFiguresAndTellsTheirChange) {
  {
    auto database = open();
    ASSERT_TRUE(database);
    HistoryWriter first(*database, market_run("2026-12-01"), market_layout());
    const std::vector<std::vector<std::string>> dress = {market_row("连衣裙 夏", "1000"),
                                                         market_row("长裙", "500"), market_row("短裙", "80")};
    // Each record_keyword call stores one asked keyword with all its rows and reports whether that
    // succeeded.
    ASSERT_TRUE(first.record_keyword("连衣裙", dress));
    ASSERT_TRUE(first.record_keyword("新词", std::vector<std::vector<std::string>>{market_row("新词", "7")}));
  }
  auto database = open();  // reopened: what was committed is there
  ASSERT_TRUE(database);
  HistoryWriter second(*database, market_run("2026-12-02"), market_layout());
  const std::vector<std::vector<std::string>> dress = {market_row("连衣裙 夏", "1250"),
                                                       market_row("长裙", "400"), market_row("半身裙", "60")};
  ASSERT_TRUE(second.record_keyword("连衣裙", dress));

  // History is looked up by the found word, not by the asked keyword, and comes back oldest day
  // first.
  auto history = keyword_history(*database, HistorySource::market, "连衣裙 夏");
  ASSERT_TRUE(history);
  ASSERT_EQ(history->size(), 2u);
  EXPECT_EQ((*history)[0].day, "2026-12-01");
  EXPECT_EQ((*history)[1].day, "2026-12-02");
  EXPECT_EQ((*history)[1].asked, "连衣裙");
  EXPECT_EQ((*history)[1].account, "卖家甲");
  // cells holds the figure columns as text, which is the row from index 2 on.
  EXPECT_EQ((*history)[1].cells, std::vector<std::string>(dress[0].begin() + 2, dress[0].end()));
  EXPECT_EQ((*history)[0].values[0], 1000.0);
  EXPECT_FALSE((*history)[0].values[8]);  // "—" is a text
  auto other_source = keyword_history(*database, HistorySource::network, "连衣裙 夏");
  ASSERT_TRUE(other_source);
  EXPECT_TRUE(other_source->empty());

  // The outer check is that the query succeeded, the inner one that a run exists.
  auto last = last_run(*database, HistorySource::market);
  ASSERT_TRUE(last && *last);
  // Compares the last run with the previous run of the same query on figure 0, the popularity.
  auto changes = run_changes(*database, **last, 0);
  ASSERT_TRUE(changes);
  std::map<std::string, ChangeRow> by_word;
  for (const ChangeRow& row : *changes) by_word[row.keyword] = row;
  // 新词 was asked only on the first day, so the second run has nothing to compare it with.
  ASSERT_EQ(by_word.size(), 4u);  // "新词" was not asked again: it is not compared
  EXPECT_EQ(by_word["连衣裙 夏"].change, HistoryChange::risen);
  // (1250 - 1000) / 1000 × 100 = 25; for 长裙, (400 - 500) / 500 × 100 = -20.
  EXPECT_DOUBLE_EQ(*by_word["连衣裙 夏"].percent, 25.0);
  EXPECT_EQ(by_word["长裙"].change, HistoryChange::fallen);
  EXPECT_DOUBLE_EQ(*by_word["长裙"].percent, -20.0);
  // A word only in the last run has just an after value, and a word only in the previous one has
  // just a before value.
  EXPECT_EQ(by_word["半身裙"].change, HistoryChange::added);
  EXPECT_EQ(*by_word["半身裙"].after, 60.0);
  EXPECT_EQ(by_word["短裙"].change, HistoryChange::gone);
  EXPECT_EQ(*by_word["短裙"].before, 80.0);
}

// A run of another period or device is not the previous collection of a keyword.
TEST_F(HistoryDatabaseTest, ChangesCompareRunsOfTheSameQuery) {
  auto database = open();
  ASSERT_TRUE(database);
  HistoryRun weekly = market_run("2026-12-01"), daily = market_run("2026-12-02");
  daily.period = "1";
  // Both runs find 裙, but the daily run has no earlier daily run, so nothing is compared.
  ASSERT_TRUE(HistoryWriter(*database, weekly, market_layout())
                  .record_keyword("裙", std::vector<std::vector<std::string>>{market_row("裙", "10")}));
  ASSERT_TRUE(HistoryWriter(*database, daily, market_layout())
                  .record_keyword("裙", std::vector<std::vector<std::string>>{market_row("裙", "99")}));
  auto last = last_run(*database, HistorySource::market);
  ASSERT_TRUE(last && *last);
  auto changes = run_changes(*database, **last, 0);
  ASSERT_TRUE(changes);
  EXPECT_TRUE(changes->empty());
}

// A word found under an asked keyword, gone from it, found again, and found under another one as well.
TEST_F(HistoryDatabaseTest, AWordsHistoryHasEveryCollectionThatFoundIt) {
  auto database = open();
  ASSERT_TRUE(database);
  using Rows = std::vector<std::vector<std::string>>;
  // Day 2 asks two keywords that both find 长裙; day 3 asks 裙 and gets no rows.
  const std::vector<std::pair<std::string, Rows>> days[] = {
      {{"裙", {market_row("长裙", "1"), market_row("短裙", "1")}}},
      {{"裙", {market_row("长裙", "2")}}, {"连衣裙", {market_row("长裙", "20")}}},
      {{"裙", {}}},  // answered without a word
      {{"裙", {market_row("短裙", "4"), market_row("长裙", "4")}}},
  };
  for (std::size_t d = 0; d < std::size(days); ++d) {
    // The day text is built by appending one digit, which holds for up to nine days.
    HistoryWriter writer(*database, market_run("2026-12-0" + std::to_string(d + 1)), market_layout());
    for (const auto& [asked, rows] : days[d]) ASSERT_TRUE(writer.record_keyword(asked, rows));
  }
  auto points_of = [&](const std::string& word) {
    std::vector<std::string> points;
    auto history = keyword_history(*database, HistorySource::market, word);
    EXPECT_TRUE(history);
    if (history)
      for (const HistoryEntry& entry : *history)
        points.push_back(entry.day + " " + entry.asked + " " + entry.cells[0]);
    return points;
  };
  // Day 3 adds no point, since an ask that found nothing leaves no record for the word, and day 2
  // gives 长裙 one point per ask.
  EXPECT_EQ(points_of("长裙"), (std::vector<std::string>{"2026-12-01 裙 1", "2026-12-02 裙 2",
                                                         "2026-12-02 连衣裙 20", "2026-12-04 裙 4"}));
  EXPECT_EQ(points_of("短裙"), (std::vector<std::string>{"2026-12-01 裙 1", "2026-12-04 裙 4"}));
}

// A collector may add a word twice for one asked keyword: both rows are kept.
TEST_F(HistoryDatabaseTest, KeepsEveryRowOfAWordInOneAsk) {
  auto database = open();
  ASSERT_TRUE(database);
  const std::vector<std::vector<std::string>> rows = {market_row("裙", "10"), market_row("鞋", "5"),
                                                      market_row("裙", "12")};
  ASSERT_TRUE(HistoryWriter(*database, market_run("2026-12-01"), market_layout()).record_keyword("裙", rows));
  auto history = keyword_history(*database, HistorySource::market, "裙");
  ASSERT_TRUE(history);
  std::vector<std::string> popularity;
  for (const HistoryEntry& entry : *history) popularity.push_back(entry.cells[0]);
  // Sorted because the test does not depend on the order of rows within one ask.
  std::sort(popularity.begin(), popularity.end());
  EXPECT_EQ(popularity, (std::vector<std::string>{"10", "12"}));
}

// The word ids a session holds were those before another program instance cleared the history, which
// gave them to other words: a writer of the session notices the clearing and does not use them.
TEST_F(HistoryDatabaseTest, WordIdsFromBeforeAClearingAreNotUsed) {
  auto database = open();
  ASSERT_TRUE(database);
  // The session carries word ids from one writer to the next through the pointer passed to each of
  // them.
  HistoryWords session;
  using Rows = std::vector<std::vector<std::string>>;
  ASSERT_TRUE(HistoryWriter(*database, market_run("2026-12-01"), market_layout(), &session)
                  .record_keyword("裙", Rows{market_row("裙", "10")}));
  {
    auto other = open();
    ASSERT_TRUE(other);
    // A second connection clears the history and then interns a new word, which may receive an id
    // the session still holds.
    ASSERT_TRUE(other->clear());
    ASSERT_TRUE(HistoryWriter(*other, market_run("2026-12-02"), market_layout())
                    .record_keyword("鞋", Rows{market_row("鞋", "20")}));
  }
  ASSERT_TRUE(HistoryWriter(*database, market_run("2026-12-03"), market_layout(), &session)
                  .record_keyword("裙", Rows{market_row("裙", "30")}));
  auto skirt = keyword_history(*database, HistorySource::market, "裙");
  ASSERT_TRUE(skirt);
  // Only the day-3 record is left, because the day-1 record went with the clearing, and 裙 was not
  // filed under a stale id.
  ASSERT_EQ(skirt->size(), 1u);
  EXPECT_EQ((*skirt)[0].day, "2026-12-03");
  EXPECT_EQ((*skirt)[0].asked, "裙");
  auto shoe = keyword_history(*database, HistorySource::market, "鞋");
  ASSERT_TRUE(shoe);
  ASSERT_EQ(shoe->size(), 1u);
  // 鞋's row keeps its own figures and is not mixed with 裙's.
  EXPECT_EQ((*shoe)[0].cells[0], "20");
}

TEST_F(HistoryDatabaseTest, FilesThatAreNoHistoryAreRefusedWithTheirKind) {
  struct Case {
    const char* name;
    std::string bytes;
    HistoryFailure failure;
  };
  std::string newer;
  {
    // The block closes this database before its bytes are read from disk.
    auto database = open();
    ASSERT_TRUE(database);
    ASSERT_TRUE(database->execute("PRAGMA user_version = 99"));
  }
  {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    newer = bytes.str();
  }
  const std::vector<Case> cases = {
      {"garbage", std::string(4096, 'x'), HistoryFailure::not_history},
      {"newer schema", newer, HistoryFailure::not_history},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The -wal and -shm companions are removed as well, so nothing left from an earlier case is
    // joined to the new bytes.
    fs::remove(path_);
    fs::remove(path_ + "-wal");
    fs::remove(path_ + "-shm");
    std::ofstream(path_, std::ios::binary) << c.bytes;
    auto opened = HistoryDatabase::open(path_);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.fault().kind, c.failure);
    // Every refusal text carries the phrase saying that collection goes on as usual.
    EXPECT_NE(history_failure_text(opened.fault()).find("采集照常进行"), std::string::npos);
  }
  // A folder that cannot be made: its parent is a file.
  auto opened = HistoryDatabase::open((fs::path(path_) / "history.db").string());
  // path_ is now a file, so a database inside it cannot be created, which is reported as
  // cannot_open rather than not_history.
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.fault().kind, HistoryFailure::cannot_open);
}

TEST_F(HistoryDatabaseTest, ClearingLeavesAnEmptyHistory) {
  auto database = open();
  ASSERT_TRUE(database);
  ASSERT_TRUE(HistoryWriter(*database, market_run("2026-12-01"), market_layout())
                  .record_keyword("裙", std::vector<std::vector<std::string>>{market_row("裙", "10")}));
  // After clearing, lookups still succeed: the word has no history and last_run finds no run.
  ASSERT_TRUE(database->clear());
  auto history = keyword_history(*database, HistorySource::market, "裙");
  ASSERT_TRUE(history);
  EXPECT_TRUE(history->empty());
  auto last = last_run(*database, HistorySource::market);
  ASSERT_TRUE(last);
  EXPECT_FALSE(*last);
}

}  // namespace
}  // namespace yanzhou
