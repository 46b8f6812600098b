/*
 * Builds and fills the result tables of the history window and names their parts. A fixed list of
 * four sources ties each HistorySource to a title, its collector table and the figure compared by
 * default, and figure_titles reads the figures' titles from that table's layout. The records and
 * change tables gain a 省份 column only for the area source. fill_change_table detects that column
 * by a column count of 8, so the columns must stay exactly as make_change_table builds them. Both
 * fills clear the table and then append numbered rows under one lock, each row starting with an
 * empty cell under 编号.
 */
#include "app/history_tables.h"

#include <cmath>
#include <cstdio>

#include "collectors/run_history.h"
#include "tables/table_catalog.h"

namespace yanzhou {

namespace {

// The width of every column except 编号, 关键词 and 变化, which set their own.
constexpr int kWidth = 100;

std::string percent_text(double percent) {
  char text[64];
  // Two decimals and a percent sign, for example 3.5 gives "3.50%".
  std::snprintf(text, sizeof text, "%.2f%%", percent);
  return text;
}

std::string number_text_of(const std::optional<double>& value) {
  if (!value) return {};
  char text[64];
  // %.15g keeps up to fifteen significant digits and drops trailing zeros, so 1200 prints as
  // "1200" and 0.25 as "0.25"; a missing value gives an empty cell.
  std::snprintf(text, sizeof text, "%.15g", *value);
  return text;
}

}  // namespace

const std::vector<HistorySourceInfo>& history_sources() {
  // The order here is the order of the history window's source box, which indexes this list by
  // position.
  static const std::vector<HistorySourceInfo> sources = {
      {HistorySource::market, "市场行情", "市场行情列表框", 0},
      {HistorySource::related_word, "直通车衍生词", "直通车衍生词列表", 0},
      {HistorySource::network, "关键词批量查询", "直通车关键词列表", 1},
      {HistorySource::area, "地域透视", "地域列表框", 0},
  };
  return sources;
}

const HistorySourceInfo* history_source_of_table(const std::string& table) {
  for (const HistorySourceInfo& info : history_sources())
    if (table == info.table) return &info;
  return nullptr;
}

const HistorySourceInfo& history_source_info(HistorySource source) {
  for (const HistorySourceInfo& info : history_sources())
    if (info.source == source) return info;
  // A source not in the list falls back to the first entry, 市场行情, instead of failing.
  return history_sources().front();
}

std::vector<std::string> figure_titles(HistorySource source) {
  const TableLayout* layout = table_layout(history_source_info(source).table);
  std::vector<std::string> titles;
  for (int column : history_layout(source).figure_columns)
    titles.push_back(layout ? layout->columns[static_cast<std::size_t>(column)].title : std::string());
  return titles;
}

const char* change_text(HistoryChange change) {
  switch (change) {
    case HistoryChange::risen:
      return "上升";
    case HistoryChange::fallen:
      return "下降";
    case HistoryChange::same:
      return "持平";
    case HistoryChange::added:
      return "新词";
    case HistoryChange::gone:
      return "消失";
  }
  // Reached only for a value outside the five named ones.
  return "";
}

std::unique_ptr<ResultTable> make_records_table(HistorySource source) {
  std::vector<TableColumn> columns = {
      {"编号", 50}, {"采集日期", kWidth}, {"账号", kWidth}, {"查询词", kWidth}};
  if (source == HistorySource::area) columns.push_back({"省份", kWidth});
  for (const char* title : {"周期", "开始日期", "结束日期", "终端"}) columns.push_back({title, kWidth});
  for (std::string& title : figure_titles(source)) columns.push_back({std::move(title), kWidth});
  return std::make_unique<ResultTable>("历史记录列表", std::move(columns), false);
}

void fill_records_table(ResultTable& table, HistorySource source, const std::vector<HistoryEntry>& entries) {
  table.delete_all_rows();
  auto locked = table.lock();
  for (const HistoryEntry& entry : entries) {
    // Cell order must match make_records_table: an empty 编号, then 采集日期, 账号, 查询词, and 省份 for area
    // only.
    std::vector<std::string> row = {std::string(), entry.day, entry.account, entry.asked};
    if (source == HistorySource::area) row.push_back(entry.item);
    for (const std::string* text : {&entry.period, &entry.start_date, &entry.end_date, &entry.device})
      row.push_back(*text);
    // The entry's cells fill the figure columns in the order figure_titles gives them.
    row.insert(row.end(), entry.cells.begin(), entry.cells.end());
    locked.append_numbered_row(std::move(row));
  }
}

std::unique_ptr<ResultTable> make_change_table(HistorySource source, const std::string& figure_title) {
  std::vector<TableColumn> columns = {{"编号", 50}, {"关键词", 150}};
  if (source == HistorySource::area) columns.push_back({"省份", kWidth});
  columns.push_back({"查询词", kWidth});
  columns.push_back({"变化", 60});
  columns.push_back({"上次" + figure_title, kWidth});
  columns.push_back({"本次" + figure_title, kWidth});
  columns.push_back({"涨跌幅", kWidth});
  return std::make_unique<ResultTable>("历史变化列表", std::move(columns), false);
}

void fill_change_table(ResultTable& table, const std::vector<ChangeRow>& changes) {
  table.delete_all_rows();
  auto locked = table.lock();
  // Eight columns means the area layout with 省份; the other sources have seven.
  const bool with_item = locked.column_count() == 8;
  for (const ChangeRow& change : changes) {
    std::vector<std::string> row = {std::string(), change.keyword};
    if (with_item) row.push_back(change.item);
    row.push_back(change.asked);
    row.push_back(change_text(change.change));
    row.push_back(number_text_of(change.before));
    row.push_back(number_text_of(change.after));
    // An absent percent leaves the 涨跌幅 cell empty.
    row.push_back(change.percent ? percent_text(*change.percent) : std::string());
    locked.append_numbered_row(std::move(row));
  }
}

std::optional<SortKind> history_sort_kind(ResultTable& table, int column) {
  // Column 0 is 编号 and never sorts, and a negative column is ignored.
  if (column <= 0) return std::nullopt;
  const std::string title = table.column_title(column);
  if (title == "采集日期" || title == "开始日期" || title == "结束日期") return SortKind::date_time;
  if (title == "关键词" || title == "账号" || title == "查询词" || title == "省份" || title == "变化" ||
      title == "终端" || title == "周期")
    return SortKind::text;
  // Any other title, such as a figure, 上次…, 本次… or 涨跌幅, sorts as a number.
  return SortKind::number;
}

}  // namespace yanzhou
