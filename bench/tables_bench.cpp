// Result tables at a million rows: the column sort (against the literal insertion as reference), the
// exports, and the memory a market table takes. With YANZHOU_BENCH_KEEP set the exported files stay in
// /tmp to be looked at.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "support/literal_rules.h"
#include "tables/column_sort.h"
#include "tables/insertion_order.h"
#include "tables/result_table.h"
#include "tables/row_commands.h"
#include "tables/spreadsheet_export.h"
#include "tables/table_export.h"
#include "tables/table_snapshot.h"

namespace {

using yanzhou::ResultTable;

std::string percent(double value) {
  return std::to_string(value).append("%");
}

std::unique_ptr<ResultTable> market_table(std::size_t rows) {
  std::vector<yanzhou::TableColumn> columns;
  for (const char* title : {"编号", "关键词", "搜索人气", "搜索热度", "点击率", "商城点击占比", "在线商品数",
                            "直通车参考价", "支付转化率", "竞争度", "成交花费"})
    columns.push_back({title, 100});
  auto table = std::make_unique<ResultTable>("市场行情列表框", columns);
  std::mt19937 random(7);
  auto locked = table->lock();
  for (std::size_t i = 0; i < rows; ++i) {
    std::uint32_t popularity = random() % 20000;  // many ties
    locked.append_row(std::vector<std::string>{
        std::to_string(i + 1), std::string("连衣裙女夏").append(std::to_string(i)),
        std::to_string(popularity), std::to_string(popularity * 2 + random() % 7),
        percent(random() % 1000 / 100.0), percent(random() % 90 + 0.5), std::to_string(random() % 900000),
        std::to_string(random() % 480 / 100.0), percent(random() % 2000 / 100.0),
        std::to_string(random() % 4000), std::to_string(random() % 300)});
  }
  return table;
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

void BM_SortMarketTable(benchmark::State& state) {
  auto table = market_table(static_cast<std::size_t>(state.range(0)));
  std::mt19937 random(11);
  for (auto _ : state) {
    state.PauseTiming();  // every round sorts rows in a new random order
    {
      auto locked = table->lock();
      std::shuffle(locked.rows().begin(), locked.rows().end(), random);
    }
    state.ResumeTiming();
    yanzhou::SortOptions options;
    options.ascending = false;  // a first header click sorts largest first
    yanzhou::sort_table(*table, 2, options);
  }
  state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SortMarketTable)->Arg(50000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The order alone, fast and literal, on the same keys.
yanzhou::SortKeys popularity_keys(std::size_t n) {
  std::mt19937 random(7);
  yanzhou::SortKeys keys;
  for (std::size_t i = 0; i < n; ++i) keys.numbers.push_back(random() % 20000);
  return keys;
}

void BM_InsertionOrder(benchmark::State& state) {
  yanzhou::SortKeys keys = popularity_keys(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(yanzhou::insertion_order(keys).data());
}
BENCHMARK(BM_InsertionOrder)->Arg(50000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LiteralInsertionOrder(benchmark::State& state) {
  yanzhou::SortKeys keys = popularity_keys(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(yanzhou::literal_insertion_order(keys).data());
}
BENCHMARK(BM_LiteralInsertionOrder)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_TickAll(benchmark::State& state) {
  auto table = market_table(1000000);
  for (auto _ : state) yanzhou::tick_all(*table);
}
BENCHMARK(BM_TickAll)->Unit(benchmark::kMillisecond);

void BM_InvertTicks(benchmark::State& state) {
  auto table = market_table(1000000);
  for (auto _ : state) yanzhou::invert_ticks(*table);
}
BENCHMARK(BM_InvertTicks)->Unit(benchmark::kMillisecond);

// Every other row ticked, deleted in one pass.
void BM_DeleteTicked(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto table = market_table(1000000);
    {
      auto locked = table->lock();
      for (std::size_t i = 0; i < locked.rows().size(); i += 2) locked.rows()[i].check = 1;
    }
    state.ResumeTiming();
    yanzhou::delete_ticked(*table);
    state.PauseTiming();
    table.reset();  // freeing the rows is not part of the command
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteTicked)->Unit(benchmark::kMillisecond)->Iterations(3);

// The text, its GB18030 form and the file.
void BM_ExportMarketTable(benchmark::State& state) {
  auto table = market_table(1000000);
  std::string path = "/tmp/yanzhou-bench-export.xls";
  for (auto _ : state) {
    auto written = yanzhou::write_export_file(path, yanzhou::export_text(*table));
    if (!written) state.SkipWithError(yanzhou::export_failure_text(written.fault()).c_str());
  }
  if (!std::getenv("YANZHOU_BENCH_KEEP")) std::remove(path.c_str());
}
BENCHMARK(BM_ExportMarketTable)->Unit(benchmark::kMillisecond)->Iterations(3);

// A million-row market table exported as each format the dialog offers (snapshot included), with the
// growth of resident memory over the snapshot: the workbook is written in constant memory.
void BM_ExportFormats(benchmark::State& state) {
  auto table = market_table(1000000);
  const char* extension = state.range(0) == 0 ? ".xls" : state.range(0) == 1 ? ".xlsx" : ".csv";
  const std::string path = std::string("/tmp/yanzhou-bench-export") + extension;
  for (auto _ : state) {
    const yanzhou::TableSnapshot snapshot = yanzhou::take_snapshot(*table);
    const long before = resident_kib();
    auto written = yanzhou::write_export(path, snapshot);
    state.counters["growth_MiB"] = static_cast<double>(resident_kib() - before) / 1024.0;
    if (!written) state.SkipWithError(yanzhou::export_failure_text(written.fault()).c_str());
  }
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  state.counters["file_MiB"] = static_cast<double>(file.tellg()) / (1024.0 * 1024.0);
  state.SetLabel(extension);
  if (!std::getenv("YANZHOU_BENCH_KEEP")) std::remove(path.c_str());
}
BENCHMARK(BM_ExportFormats)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MarketTableMemory(benchmark::State& state) {
  for (auto _ : state) {
    long before = resident_kib();
    auto table = market_table(1000000);
    state.counters["table_MiB"] = static_cast<double>(resident_kib() - before) / 1024.0;
  }
}
BENCHMARK(BM_MarketTableMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
