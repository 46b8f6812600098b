// The window 关键词历史 over a database the test writes: opened by Ctrl+H on a collector table's row, its
// chart points, records and change table against what was written, sorting, export and the picture; the
// banner's setting and 清空历史.

#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/history_window.h"
#include "app/result_table_view.h"
#include "app/work_memory.h"
#include "gui_helpers.h"
#include "history/history_reader.h"
#include "history/history_writer.h"
#include "tables/table_export.h"

namespace yanzhou::testing {
namespace {

// One market run of `day` asking 连衣裙, with a row of each word's 搜索人气 (the other figures empty).
void write_market_run(KeywordHistory& history, const std::string& day,
                      const std::vector<std::pair<std::string, std::string>>& popularity) {
  // An ASSERT here returns only from this helper, not from the calling test.
  auto database = history.open();
  ASSERT_TRUE(database);
  HistoryLayout layout;
  // Each row built below has four cells: an empty cell, the word, its 搜索人气 and an empty second
  // figure.
  layout.keyword_column = 1;
  layout.figure_columns = {2, 3};
  // The same day fills three fields of the run; these fields reappear in the records row checked
  // in the first test.
  HistoryWriter writer(**database, {HistorySource::market, day, "1", day, day, "0", "seller"}, layout);
  std::vector<std::vector<std::string>> rows;
  for (const auto& [word, figure] : popularity) rows.push_back({"", word, figure, ""});
  // Every row is recorded under the one asked keyword 连衣裙.
  ASSERT_TRUE(writer.record_keyword("连衣裙", rows));
}

// Column 0 is skipped, so the compared vectors start with the second column.
std::vector<std::string> row_of(ResultTable& table, int row) {
  std::vector<std::string> cells;
  for (int c = 1; c < table.column_count(); ++c) cells.push_back(table.cell_text(row, c));
  return cells;
}

class HistoryWindowTest : public ::testing::Test {
 protected:
  // The window gets a history file inside the temporary folder. Its empty settings file turns
  // remember_work off, so only history touches the disk.
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    window_ = std::make_unique<TestWindow>("127.0.0.1:9", "127.0.0.1:9", "127.0.0.1:9", QString(),
                                           folder_.filePath("history.db"));
    ASSERT_NE((*window_)->history(), nullptr);
  }
  // Valid only after SetUp's assertion that the window has a history.
  KeywordHistory& history() { return *(*window_)->history(); }
  // Declared before window_, so it is destroyed after it: the window and its database close before
  // the folder is removed.
  QTemporaryDir folder_;
  std::unique_ptr<TestWindow> window_;
};

TEST_F(HistoryWindowTest, OpensOnTheSelectedRowWithItsTrendRecordsAndChanges) {
  // Across the two runs, 红裙 rises from 100 to 150, 长裙 falls from 200 to 100, 短裙 disappears and 裙子
  // is new.
  write_market_run(history(), "2026-12-01", {{"红裙", "100"}, {"长裙", "200"}, {"短裙", "50"}});
  write_market_run(history(), "2026-12-02", {{"红裙", "150"}, {"长裙", "100"}, {"裙子", "10"}});
  MainWindow& window = **window_;
  window.show();
  ResultTable& market = window.table("市场行情列表框");
  market.append_row(std::vector<std::string>{"1", "长裙", "5"});
  market.append_row(std::vector<std::string>{"2", "红裙", "7"});
  ResultTableView* view = window.table_view("市场行情列表框");
  // The view's model must show both rows before a row can be selected in it.
  ASSERT_TRUE(wait_until([&] { return view->model()->rowCount() == 2; }));
  // Row 1 is 红裙, and Ctrl+H opens the history of the selected row's word.
  view->setCurrentIndex(view->model()->index(1, 1));
  QTest::keyClick(view, Qt::Key_H, Qt::ControlModifier);
  HistoryWindow* shown = nullptr;
  ASSERT_TRUE(
      wait_until([&] { return (shown = window.findChild<HistoryWindow*>("关键词历史")) != nullptr; }));
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->source(), HistorySource::market);
  EXPECT_EQ(shown->findChild<QComboBox*>("历史指标")->currentText(), "搜索人气");

  // The chart: one line, a point a day, as the database holds them.
  EXPECT_EQ(shown->findChild<QLineEdit*>("历史关键词")->text(), "红裙");
  auto* chart = shown->findChild<QChartView*>("历史图表");
  ASSERT_EQ(chart->chart()->series().size(), 1);
  auto* line = qobject_cast<QLineSeries*>(chart->chart()->series().first());
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->count(), 2);
  // The chart's x values are milliseconds since the epoch; they are turned back into ISO dates for
  // comparison.
  const std::vector<std::pair<QString, double>> expected = {{"2026-12-01", 100}, {"2026-12-02", 150}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(line->at(i).x())).date().toString(Qt::ISODate),
        expected[static_cast<std::size_t>(i)].first);
    EXPECT_EQ(line->at(i).y(), expected[static_cast<std::size_t>(i)].second);
  }

  // The records, one row each with its run.
  ResultTable& records = shown->records();
  ASSERT_EQ(records.row_count(), 2);
  // Row 1 is the second run, with 150 in the first figure column and every other figure empty.
  EXPECT_EQ(row_of(records, 1),
            (std::vector<std::string>{"2026-12-02", "seller", "连衣裙", "1", "2026-12-02", "2026-12-02", "0",
                                      "150", "", "", "", "", "", "", "", ""}));

  // The last run against the one before: risen, fallen, added, gone, in percent of 搜索人气.
  ResultTable& changes = shown->changes();
  std::map<std::string, std::vector<std::string>> by_word;
  // Keyed by word, because the row order of the change table is not part of the check.
  for (int r = 0; r < changes.row_count(); ++r) by_word[changes.cell_text(r, 1)] = row_of(changes, r);
  using Row = std::vector<std::string>;
  // The change is relative to the earlier run: (150−100)/100 gives 50.00%, and (100−200)/200 gives
  // −50.00%.
  EXPECT_EQ(by_word,
            (std::map<std::string, Row>{{"红裙", {"红裙", "连衣裙", "上升", "100", "150", "50.00%"}},
                                        {"长裙", {"长裙", "连衣裙", "下降", "200", "100", "-50.00%"}},
                                        {"短裙", {"短裙", "连衣裙", "消失", "50", "", ""}},
                                        {"裙子", {"裙子", "连衣裙", "新词", "", "10", ""}}}));
  // The title of the earlier-value column carries the chosen metric's name.
  EXPECT_EQ(changes.column_title(4), "上次搜索人气");

  // A click on 涨跌幅 sorts by it, largest first; the next click turns it round.
  auto* changes_view = shown->findChild<ResultTableView*>("历史变化列表");
  ASSERT_NE(changes_view, nullptr);
  // Column 6 is 涨跌幅. 红裙's 50% is the largest, so it comes first, and the second click puts it
  // last.
  emit changes_view->headerClicked(6);
  EXPECT_EQ(changes.cell_text(0, 1), "红裙");
  emit changes_view->headerClicked(6);
  EXPECT_EQ(changes.cell_text(changes.row_count() - 1, 1), "红裙");

  // Exported as the collector tables are (tab text in GB18030 for .xls).
  const QString exported = folder_.filePath("changes.xls");
  // The queued answer is the path the save dialog returns.
  Dialogs::queue_file_answer(exported);
  shown->findChild<QPushButton*>("历史变化导出")->click();
  EXPECT_TRUE(Dialogs::messages_shown().contains("导出成功"));
  QFile file(exported);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The exported row is tab-separated and encoded in GB18030, so the comparison goes through the
  // same conversion.
  EXPECT_TRUE(
      bytes.contains(QByteArray::fromStdString(to_gb18030("长裙\t连衣裙\t下降\t200\t100\t-50.00%\t"))));

  const QString picture = folder_.filePath("trend.png");
  ASSERT_TRUE(shown->save_picture(picture));
  EXPECT_FALSE(QImage(picture).isNull());

  // Another keyword typed in: its own line.
  shown->findChild<QLineEdit*>("历史关键词")->setText("裙子");
  // Only the second run holds 裙子, so its line has one point, with the value 10.
  shown->findChild<QPushButton*>("历史查看")->click();
  ASSERT_EQ(shown->lines().size(), 1u);
  ASSERT_EQ(shown->lines()[0].points.size(), 1u);
  EXPECT_EQ(shown->lines()[0].points[0].value, 10);
}

TEST_F(HistoryWindowTest, BannerMenuTurnsHistoryOffAndClearsIt) {
  write_market_run(history(), "2026-12-01", {{"红裙", "100"}});
  MainWindow& window = **window_;
  auto* button = window.findChild<QToolButton*>("关键词历史按钮");
  ASSERT_NE(button, nullptr);
  QMenu* menu = button->menu();
  auto action = [&](const QString& text) {
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    return static_cast<QAction*>(nullptr);
  };
  ASSERT_NE(action("记录关键词历史"), nullptr);
  // History recording starts on. Turning it off also clears keeps_history in the work memory, and
  // a second trigger turns it back on.
  EXPECT_TRUE(action("记录关键词历史")->isChecked());
  action("记录关键词历史")->trigger();
  EXPECT_FALSE(history().enabled());
  EXPECT_FALSE(window.work_memory().keeps_history());
  action("记录关键词历史")->trigger();
  EXPECT_TRUE(history().enabled());

  // A failed query yields 99, so a failure cannot pass for either of the expected counts, 1 or 0.
  auto kept = [&] {
    auto database = history().open();
    auto entries = keyword_history(**database, HistorySource::market, "红裙");
    return entries ? entries->size() : 99u;
  };
  // Declining the confirmation keeps the record; accepting it at the next step clears it and shows
  // the message.
  Dialogs::queue_confirm_answer(false);
  action("清空历史")->trigger();
  EXPECT_EQ(kept(), 1u);
  Dialogs::queue_confirm_answer(true);
  action("清空历史")->trigger();
  EXPECT_EQ(kept(), 0u);
  EXPECT_TRUE(Dialogs::messages_shown().contains("关键词历史已清空"));
}

}  // namespace
}  // namespace yanzhou::testing
