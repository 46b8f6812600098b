/*
 * Holds the fixed layouts of the main window's tables, built once in a function-local static, and
 * makes a table from one of them. table_layout finds a layout by name. make_table passes on only
 * the name, the columns and the check boxes; the sortable range stays in the layout for its
 * callers to read.
 */
#include "tables/table_catalog.h"

namespace yanzhou {
namespace {

std::vector<TableColumn> keyword_query_columns() {
  std::vector<TableColumn> columns = {{"编号", 50}, {"关键词", 120}};
  // Two leading columns, then the seven measures for each of the four groups: 2 + 4 × 7 = 30
  // columns.
  for (const char* group : {"（站内）", "（站外）", "（PC）", "（无线）"}) {
    for (const char* measure :
         {"展现占比", "展现指数", "点击指数", "点击率", "点击转化率", "市场均价", "竞争度"})
      columns.push_back({std::string(measure) + group, 120});
  }
  return columns;
}

}  // namespace

const std::vector<TableLayout>& table_layouts() {
  // Each entry gives the name, the columns, the check boxes and the first and last sortable
  // column. The keyword-query range 2 to 29 covers all its measure columns, while the area table's
  // 2 to 6 leaves its last column out.
  static const std::vector<TableLayout> layouts = {
      {"市场行情列表框",
       {{"编号", 50},
        {"关键词", 100},
        {"搜索人气", 100},
        {"搜索热度", 100},
        {"点击率", 100},
        {"商城点击占比", 150},
        {"在线商品数", 150},
        {"直通车参考价", 200},
        {"支付转化率", 150},
        {"竞争度", 100},
        {"成交花费", 100}},
       true,
       2,
       10},
      {"整合列表框",
       {{"编号", 50},
        {"关键词", 300},
        {"访客", 50},
        {"支付买家", 100},
        {"支付件数", 100},
        {"支付金额", 100},
        {"支付转化率", 150}},
       true,
       2,
       6},
      {"订单列表框",
       {{"编号", 50}, {"旺旺id", 100}, {"订单编号", 150}, {"实际支付金额", 100}, {"订单状态", 150}},
       false,
       -1,
       -1},
      {"地域列表框",
       {{"编号", 50},
        {"省份", 100},
        {"展现指数", 100},
        {"点击指数", 100},
        {"点击率", 100},
        {"点击转化率", 100},
        {"市场均价", 100},
        {"对应关键词", 150}},
       true,
       2,
       6},
      {"直通车衍生词列表",
       {{"编号", 50},
        {"关键词", 100},
        {"展现指数", 100},
        {"点击指数", 100},
        {"点击率", 100},
        {"点击转化率", 100},
        {"市场均价", 100},
        {"竞争度", 150}},
       true,
       -1,
       -1},
      {"超级列表框7",
       {{"编号", 50},
        {"推广计划名称", 200},
        {"分时折扣", 120},
        {"日限额", 120},
        {"投放平台", 150},
        {"计划id", 100}},
       true,
       -1,
       -1},
      {"直通车关键词列表", keyword_query_columns(), true, 2, 29},
  };
  return layouts;
}

const TableLayout* table_layout(const std::string& name) {
  for (const TableLayout& layout : table_layouts()) {
    // The first layout with that name is returned. The pointer points into the static vector and
    // stays valid for the program's life; an unknown name gives null.
    if (layout.name == name) return &layout;
  }
  return nullptr;
}

std::unique_ptr<ResultTable> make_table(const TableLayout& layout) {
  return std::make_unique<ResultTable>(layout.name, layout.columns, layout.check_boxes);
}

}  // namespace yanzhou
