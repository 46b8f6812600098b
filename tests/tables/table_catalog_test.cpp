/*
 * Checks, for each listed table title and named column index, that table_layout finds the table
 * and that the column at that index carries the expected title. It then checks that three tables
 * have exactly as many columns as their namespaces declare.
 */
#include "tables/table_catalog.h"

#include <gtest/gtest.h>

#include "tables/columns/area.h"
#include "tables/columns/derived.h"
#include "tables/columns/integration.h"
#include "tables/columns/keyword_query.h"
#include "tables/columns/market.h"
#include "tables/columns/orders.h"

namespace yanzhou {
namespace {

// Every named column is the column of that title in its table, so the code and the tables cannot drift.
TEST(TableCatalog, NamedColumnsMatchTheTitles) {
  namespace c = columns;
  struct Case {
    const char* table;
    int column;
    const char* title;
  };
  const Case cases[] = {
      {"市场行情列表框", c::market::kKeyword, "关键词"},
      {"市场行情列表框", c::market::kPopularity, "搜索人气"},
      {"市场行情列表框", c::market::kAdPrice, "直通车参考价"},
      {"市场行情列表框", c::market::kConversion, "支付转化率"},
      {"市场行情列表框", c::market::kDealCost, "成交花费"},
      {"整合列表框", c::integration::kVisitors, "访客"},
      {"整合列表框", c::integration::kConversion, "支付转化率"},
      {"订单列表框", c::orders::kBuyer, "旺旺id"},
      {"订单列表框", c::orders::kStatus, "订单状态"},
      {"直通车衍生词列表", c::derived::kKeyword, "关键词"},
      {"直通车衍生词列表", c::derived::kCompetition, "竞争度"},
      {"地域列表框", c::area::kProvince, "省份"},
      {"地域列表框", c::area::kKeyword, "对应关键词"},
      {"直通车关键词列表", c::keyword_query::kInSite, "展现占比（站内）"},
      {"直通车关键词列表", c::keyword_query::kOffSite + c::keyword_query::kClickRate, "点击率（站外）"},
      {"直通车关键词列表", c::keyword_query::kPc, "展现占比（PC）"},
      {"直通车关键词列表", c::keyword_query::kWireless + c::keyword_query::kCompetition, "竞争度（无线）"},
  };
  // ASSERT, so a missing layout or an index out of range stops the test before the column vector
  // is indexed.
  for (const Case& c : cases) {
    const TableLayout* layout = table_layout(c.table);
    ASSERT_NE(layout, nullptr) << c.table;
    ASSERT_LT(static_cast<std::size_t>(c.column), layout->columns.size()) << c.table;
    EXPECT_EQ(layout->columns[static_cast<std::size_t>(c.column)].title, c.title)
        << c.table << " " << c.column;
  }
  EXPECT_EQ(table_layout("整合列表框")->columns.size(), static_cast<std::size_t>(c::integration::kCount));
  EXPECT_EQ(table_layout("订单列表框")->columns.size(), static_cast<std::size_t>(c::orders::kCount));
  // The keyword query table is reached as a group start plus an offset within the group, such as
  // kOffSite + kClickRate. Its width is therefore the last group's start, kWireless, plus
  // kGroupSize.
  EXPECT_EQ(table_layout("直通车关键词列表")->columns.size(),
            static_cast<std::size_t>(c::keyword_query::kWireless + c::keyword_query::kGroupSize));
}

}  // namespace
}  // namespace yanzhou
