#pragma once
// The tables of the history window: a keyword's records (one row each, with its run's query) and the
// change of a run against the previous collection. Both are result tables, so they sort and export as
// the collector tables do.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/history_reader.h"
#include "history/history_writer.h"
#include "tables/column_sort.h"
#include "tables/result_table.h"

namespace yanzhou {

// A source as the seller knows it, and the collector table its records come from.
struct HistorySourceInfo {
  HistorySource source;
  const char* title;            // "市场行情", …
  const char* table;            // the collector's table
  std::size_t compared_figure;  // 搜索人气 or 展现指数 among its figures
};
const std::vector<HistorySourceInfo>& history_sources();
const HistorySourceInfo* history_source_of_table(const std::string& table);
const HistorySourceInfo& history_source_info(HistorySource source);
// The titles of a source's figures, as its table names them.
std::vector<std::string> figure_titles(HistorySource source);

// Texts of a change: 上升, 下降, 持平, 新词, 消失.
const char* change_text(HistoryChange change);

// The records table: 编号, 采集日期, 账号, 查询词, 省份 (area only), 周期, 开始日期, 结束日期, 终端, the
// figures.
std::unique_ptr<ResultTable> make_records_table(HistorySource source);
void fill_records_table(ResultTable& table, HistorySource source, const std::vector<HistoryEntry>& entries);

// The change table: 编号, 关键词, 省份 (area only), 查询词, 变化, 上次 <figure>, 本次 <figure>, 涨跌幅.
std::unique_ptr<ResultTable> make_change_table(HistorySource source, const std::string& figure_title);
void fill_change_table(ResultTable& table, const std::vector<ChangeRow>& changes);

// How a header click sorts a column of these tables (from 关键词 / 采集日期 on; 编号 does not sort).
std::optional<SortKind> history_sort_kind(ResultTable& table, int column);

}  // namespace yanzhou
