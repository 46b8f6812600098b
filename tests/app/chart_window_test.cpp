// The chart windows on the real tables: each chart's data against its table, following the table live,
// a click on a market point selecting its row, and the picture saved.

#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHorizontalBarSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QTemporaryDir>

#include "app/chart_window.h"
#include "app/result_table_view.h"
#include "app/table_actions.h"
#include "gui_helpers.h"
#include "gui_menus.h"
#include "tables/column_sort.h"

namespace yanzhou::testing {
namespace {

struct Bars {
  QStringList labels;
  std::vector<double> values;
};

// The bars as the seller reads them: left to right, or top down for lying bars.
Bars bars_of(ChartWindow* chart, const char* view_name) {
  auto* view = chart->findChild<QChartView*>(view_name);
  Bars bars;
  if (!view || view->chart()->series().isEmpty()) return bars;
  auto* series = qobject_cast<QAbstractBarSeries*>(view->chart()->series().first());
  for (QAbstractAxis* axis : view->chart()->axes()) {
    if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) bars.labels = categories->categories();
  }
  QBarSet* set = series->barSets().first();
  for (int i = 0; i < set->count(); ++i) bars.values.push_back(set->at(i));
  if (qobject_cast<QHorizontalBarSeries*>(series)) {
    std::reverse(bars.labels.begin(), bars.labels.end());
    std::reverse(bars.values.begin(), bars.values.end());
  }
  return bars;
}

void add_row(ResultTable& table, const std::vector<std::string>& cells) {
  std::vector<std::string> row{std::to_string(table.row_count() + 1)};
  row.insert(row.end(), cells.begin(), cells.end());
  table.append_row(row);
}

TEST(ChartWindow, AreaProvincesOfTheSelectedKeywordFollowTheTable) {
  TestWindow window;
  window->show();
  ResultTable& table = window->table("地域列表框");
  add_row(table, {"北京", "100", "10", "5.0%", "1.0%", "2.5", "连衣裙"});
  add_row(table, {"上海", "300", "30", "7.5%", "2.0%", "1.5", "连衣裙"});
  add_row(table, {"浙江", "200", "20", "7.5%", "3.0%", "3.5", "连衣裙"});
  add_row(table, {"广东", "900", "90", "1.0%", "4.0%", "0.5", "半身裙"});
  table.select_row(1);
  ChartWindow* chart = window->table_actions().open_chart("地域列表框");
  ASSERT_NE(chart, nullptr);
  Bars bars = bars_of(chart, "图表1");
  EXPECT_EQ(bars.labels, (QStringList{"上海", "浙江", "北京"}));  // the highest first, 半身裙 not among them
  EXPECT_EQ(bars.values, (std::vector<double>{300, 200, 100}));

  chart->findChild<QComboBox*>("图表数据")->setCurrentIndex(2);  // 点击率: a tie keeps the table's order
  bars = bars_of(chart, "图表1");
  EXPECT_EQ(bars.labels, (QStringList{"上海", "浙江", "北京"}));
  EXPECT_EQ(bars.values, (std::vector<double>{7.5, 7.5, 5.0}));

  add_row(table, {"江苏", "", "", "9.5%", "", "", "连衣裙"});  // a run adds a row: the chart follows
  ASSERT_TRUE(wait_until([&] { return bars_of(chart, "图表1").labels.size() == 4; }));
  EXPECT_EQ(bars_of(chart, "图表1").labels.first(), "江苏");

  table.select_row(3);  // another keyword's row
  ASSERT_TRUE(wait_until([&] { return bars_of(chart, "图表1").labels == QStringList{"广东"}; }));
  EXPECT_EQ(window->table_actions().open_chart("地域列表框"), chart);  // one window per table
}

TEST(ChartWindow, NetworkSplitAndOrdersByStatus) {
  TestWindow window;
  window->show();
  ResultTable& query = window->table("直通车关键词列表");
  std::vector<std::string> cells(30);
  cells[0] = "1", cells[1] = "连衣裙";
  const char* shares[] = {"70.45", "29.55", "12.5", "87.5"};
  for (int group = 0; group < 4; ++group) {
    cells[static_cast<std::size_t>(2 + group * 7)] = shares[group];
    cells[static_cast<std::size_t>(2 + group * 7 + 3)] = std::to_string(group + 1) + ".5%";  // 点击率
  }
  query.append_row(cells);
  ChartWindow* network = window->table_actions().open_chart("直通车关键词列表");
  EXPECT_EQ(bars_of(network, "图表1").labels, (QStringList{"站内", "站外"}));
  EXPECT_EQ(bars_of(network, "图表1").values, (std::vector<double>{70.45, 29.55}));
  EXPECT_EQ(bars_of(network, "图表2").labels, (QStringList{"PC", "无线"}));
  EXPECT_EQ(bars_of(network, "图表2").values, (std::vector<double>{12.5, 87.5}));
  network->findChild<QComboBox*>("图表数据")->setCurrentIndex(3);
  EXPECT_EQ(bars_of(network, "图表2").values, (std::vector<double>{3.5, 4.5}));

  ResultTable& orders = window->table("订单列表框");
  add_row(orders, {"买家1", "1001", "10.5", "交易成功"});
  add_row(orders, {"买家2", "1002", "20", "交易成功"});
  add_row(orders, {"买家3", "1003", "7", "交易关闭"});
  add_row(orders, {"买家4", "1004", "3", "退款中"});  // not one of the five
  ChartWindow* by_status = window->table_actions().open_chart("订单列表框");
  EXPECT_EQ(bars_of(by_status, "图表1").labels,
            (QStringList{"卖家已发货", "买家已付款", "交易关闭", "交易成功", "等待买家付款"}));
  EXPECT_EQ(bars_of(by_status, "图表1").values, (std::vector<double>{0, 0, 1, 2, 0}));
  EXPECT_EQ(bars_of(by_status, "图表2").values, (std::vector<double>{0, 0, 7, 30.5, 0}));
  EXPECT_EQ(window->table_actions().open_chart("直通车衍生词列表"), nullptr);  // no chart there
}

TEST(ChartWindow, MarketPointsAndAClickSelectsTheRowWhereverItMoved) {
  TestWindow window;
  window->show();
  ResultTable& table = window->table("市场行情列表框");
  auto market_row = [&](const std::string& word, const std::string& popularity,
                        const std::string& competition) {
    std::vector<std::string> cells(11);
    cells[0] = std::to_string(table.row_count() + 1), cells[1] = word, cells[2] = popularity;
    cells[9] = competition;
    table.append_row(cells);
  };
  market_row("甲", "100", "50");
  market_row("乙", "5000", "10");  // popular, little competition
  market_row("丙", "300", "");     // no 竞争度: no point
  market_row("丁", "2000", "800");
  ChartWindow* chart = window->table_actions().open_chart("市场行情列表框");
  auto* view = chart->findChild<QChartView*>("图表1");
  auto* series = qobject_cast<QScatterSeries*>(view->chart()->series().first());
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(series->points(), (QList<QPointF>{{100, 50}, {5000, 10}, {2000, 800}}));

  // The seller sorts by 搜索人气 (the rows move), then clicks near 乙's point.
  sort_by_header_click(table, 2, "搜索人气");
  QApplication::processEvents();
  emit series->clicked(QPointF(4990, 12));
  EXPECT_EQ(table.cell_text(table.current_row(), 1), "乙");

  QTemporaryDir folder;
  const QString path = folder.filePath("chart.png");
  Dialogs::queue_file_answer(path);
  QTest::mouseClick(chart->findChild<QPushButton*>("图表保存"), Qt::LeftButton);
  EXPECT_EQ(Dialogs::messages_shown().last(), "保存成功");
  QImage picture(path);
  EXPECT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), chart->size());
}

// The menu of every table with a chart offers it, also the order table that has no menu of its own.
TEST(ChartWindow, OpenedFromTheTablesMenu) {
  TestWindow window;
  window->show();
  choose(window->table_view("订单列表框"), {"查看图表"});
  ASSERT_TRUE(wait_until([&] { return window->findChild<ChartWindow*>("图表订单列表框") != nullptr; }));
  EXPECT_TRUE(window->findChild<ChartWindow*>("图表订单列表框")->isVisible());
}

}  // namespace
}  // namespace yanzhou::testing
