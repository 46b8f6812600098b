// Every job at once: the four collectors against the simulator, an integration of a folder of workbooks
// and an order import, while another thread plays the window on the same tables (sorts, ticks, copies,
// deletes ticked rows, screens the market table). Run under ThreadSanitizer it judges the locking; in
// every build it checks that every row is accounted for: each table ends with the rows the job makes when
// it runs alone, less the ones the window deleted, and nothing else.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "collectors/area_collector.h"
#include "collectors/collector_suite.h"
#include "collectors/market_collector.h"
#include "collectors/network_collector.h"
#include "collectors/related_word_collector.h"
#include "jobs/controls/ad_pages.h"
#include "jobs/controls/area_page.h"
#include "jobs/controls/derived_words_page.h"
#include "jobs/controls/integration_page.h"
#include "jobs/controls/keyword_query_page.h"
#include "jobs/controls/market_page.h"
#include "jobs/controls/order_page.h"
#include "jobs/controls/shell.h"
#include "offline/order_statistics.h"
#include "offline/store_integration.h"
#include "offline/streamed_file.h"
#include "screening/market_screening.h"
#include "sessions/ad_session.h"
#include "sessions/advisor_session.h"
#include "support/eventually.h"
#include "tables/column_sort.h"
#include "tables/row_commands.h"
#include "tables/table_catalog.h"
#include "tables/table_snapshot.h"

namespace yanzhou {
namespace {

using testing::eventually;

// A row's cells after the 编号 (which sorts and screenings rewrite), joined.
using RowText = std::string;
using Rows = std::multiset<RowText>;

RowText row_text(const ResultTable::Row& row, int columns) {
  RowText text;
  for (int c = 1; c < columns; ++c) {
    text += row.cells.get(static_cast<std::size_t>(c));
    text += '\t';
  }
  return text;
}

Rows rows_of(ResultTable& table) {
  Rows rows;
  auto locked = table.lock();
  for (const ResultTable::Row& row : locked.all_rows()) rows.insert(row_text(row, locked.column_count()));
  return rows;
}

std::string keyword_lines(const std::string& stem, int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += stem + std::to_string(i) + "\r\n";
  return lines;
}

class AllJobsStress : public testing::CollectorSuite {
 protected:
  void SetUp() override {
    CollectorSuite::SetUp();
    config_.pause_scale = 0.001;  // short pauses between keywords
    config_.advisor_host = sim_->variable("YANZHOU_ADVISOR_HOST");
    config_.market_host = sim_->variable("YANZHOU_MARKET_HOST");
    config_.ad_host = sim_->variable("YANZHOU_AD_HOST");
    window_.set_text(controls::ad::kLoginButton, kAdNotConfirmed);
    log_in_on_form(config_.advisor_host);
    ASSERT_TRUE(confirm_advisor_login(window_, browser_, session_, config_));
    log_in_on_form(config_.ad_host);
    ASSERT_TRUE(confirm_ad_login(window_, browser_, session_, config_));
    folder_ = std::filesystem::path(::testing::TempDir()) / ("yanzhou-stress-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "reports");
    write_reports();
    write_orders();
  }
  void TearDown() override {
    CollectorSuite::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Twelve tab-text workbooks of 300 keywords each, many shared, so merged rows are summed while the
  // window works on them.
  void write_reports() {
    for (int f = 0; f < 12; ++f) {
      std::ofstream out(folder_ / "reports" / ("r" + std::to_string(f) + ".xls"), std::ios::binary);
      for (int t = 0; t < 5; ++t) out << "标题" << t << "\r\n";
      for (int r = 0; r < 300; ++r) {
        const int k = (f * 131 + r * 7) % 900;
        out << "词" << k << "\t\t\t\t\t\t" << (k % 50 + 1) << "\t\t\t" << k % 5 << "\t" << k % 7 << "\t"
            << k * 1.5 << "\t1.00%\r\n";
      }
    }
  }
  // 20,000 orders, cut into four stretches parsed side by side.
  void write_orders() {
    std::ofstream out(folder_ / "orders.csv", std::ios::binary);
    out << "订单编号,买家会员名,买家支付宝账号,支付单号,支付详情,买家应付货款,买家应付邮费,买家支付积分,"
           "总金额,"
           "返点积分,订单状态\r\n";
    static const char* const kStatuses[] = {"交易成功", "卖家已发货", "买家已付款", "交易关闭",
                                            "等待买家付款"};
    for (int i = 0; i < 20000; ++i)
      out << "=\"" << 100000 + i << "\",买家" << i % 997 << ",a@x.com,p" << i << ",,10,0,0," << i % 300
          << ".5,0," << kStatuses[i % 5] << "\r\n";
  }

  void start_collectors() {
    window_.set_text(controls::market::kKeywords, keyword_lines("连衣裙", 24));
    start_market_collector(window_, jobs_, config_, browser_, session_, market_memory_);
    window_.set_text(controls::derived::kKeywords, keyword_lines("半身裙", 12));
    start_related_word_collector(window_, jobs_, config_, browser_, session_);
    window_.set_text(controls::keyword_query::kKeywords, keyword_lines("衬衫", 12));
    start_network_collector(window_, jobs_, config_, browser_, session_);
    window_.set_text(controls::area::kKeywords, keyword_lines("毛衣", 12));
    start_area_collector(window_, jobs_, config_, browser_, session_);
  }
  bool collectors_running() {
    return jobs_.going(JobKind::market) || jobs_.going(JobKind::related_word) ||
           jobs_.going(JobKind::network) || jobs_.going(JobKind::area);
  }
  void import_orders() {
    Result<StreamedFile, FileFailure> file = StreamedFile::open((folder_ / "orders.csv").string());
    ASSERT_TRUE(file);
    summarize_order_file(
        *file, window_.table(controls::orders::kTable), [] { return false; }, OrderFileSplit{4, 64 << 10});
  }
  void integrate() {
    const IntegrationResult result =
        integrate_reports(window_.table(controls::integration::kTable),
                          report_files((folder_ / "reports").string()), nullptr, [] { return false; });
    EXPECT_TRUE(result.unreadable.empty());
  }

  std::filesystem::path folder_;
};

const Control kTables[] = {controls::market::kTable,        controls::derived::kTable,
                           controls::keyword_query::kTable, controls::area::kTable,
                           controls::integration::kTable,   controls::orders::kTable};

TEST_F(AllJobsStress, EveryJobAtOnceWhileTheWindowWorksTheTables) {
  // Each job alone first: the rows it makes.
  start_collectors();
  ASSERT_TRUE(eventually([&] { return !collectors_running(); }, 300));
  import_orders();
  integrate();
  std::map<std::string, Rows> alone;
  for (Control table : kTables) {
    alone[table.str()] = rows_of(window_.table(table));
    ASSERT_FALSE(alone[table.str()].empty())
        << table.str() << " " << window_.text(controls::shell::kStatusLabel) << " "
        << (window_.messages().empty() ? "" : window_.messages().back());
    window_.table(table).delete_all_rows();
  }

  // Then all at once, with the window at work on every table until they end.
  const char* seconds_text = std::getenv("YANZHOU_STRESS_SECONDS");
  const auto least = std::chrono::seconds(seconds_text ? std::atoi(seconds_text) : 0);
  const auto began = std::chrono::steady_clock::now();
  std::atomic<int> offline_running{2};
  std::map<std::string, std::set<std::string>> deleted;  // keywords (column 1) of rows the window deleted
  std::set<std::string> screened_words;
  std::mt19937 random(7);
  start_collectors();
  std::jthread orders([&] {
    import_orders();
    --offline_running;
  });
  std::jthread reports([&] {
    integrate();
    --offline_running;
  });
  int operations = 0;
  while (collectors_running() || offline_running > 0 || std::chrono::steady_clock::now() - began < least) {
    for (Control name : kTables) {
      ResultTable& table = window_.table(name);
      const TableLayout* layout = table_layout(name.str());
      ++operations;
      switch (random() % 6) {
        case 0: {
          if (layout->first_sortable < 0) break;
          const int column = layout->first_sortable +
                             static_cast<int>(random() % static_cast<unsigned>(layout->last_sortable -
                                                                               layout->first_sortable + 1));
          sort_by_header_click(table, column, layout->columns[static_cast<std::size_t>(column)].title);
          break;
        }
        case 1: {
          auto locked = table.lock();
          for (int i = 0; i < 3 && locked.row_count() > 0; ++i)
            locked.set_check_state(static_cast<int>(random() % static_cast<unsigned>(locked.row_count())), 1);
          break;
        }
        case 2:
          ticked_rows_text(table);
          export_text(take_snapshot(table));
          break;
        case 3: {  // the ticked rows, noted, then deleted
          auto locked = table.lock();
          for (const ResultTable::Row& row : locked.all_rows())
            if (row.check == 1) deleted[name.str()].insert(std::string(row.cells.get(1)));
          delete_ticked(table);
          break;
        }
        case 4:
          invert_ticks(table);
          untick_all(table);
          break;
        case 5:
          if (name == controls::market::kTable) {
            MarketLimits limits;
            limits.delete_words = {"连衣裙" + std::to_string(random() % 24)};
            screened_words.insert(limits.delete_words[0]);
            screen_market_rows(table, limits);
          }
          break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  orders.join();
  reports.join();
  EXPECT_GT(operations, 60);

  // Every row left is one the job makes alone (no row twice, none half-written); every row the job makes
  // alone is there unless the window deleted or screened out its keyword.
  for (Control name : kTables) {
    SCOPED_TRACE(name.str());
    Rows expected = alone[name.str()];
    const Rows left = rows_of(window_.table(name));
    for (const RowText& row : left) {
      auto found = expected.find(row);
      ASSERT_NE(found, expected.end()) << row;
      expected.erase(found);
    }
    for (const RowText& row : expected) {
      const std::string keyword = row.substr(0, row.find('\t'));
      bool excused = deleted[name.str()].count(keyword) > 0;
      if (name == controls::market::kTable)
        for (const std::string& word : screened_words)
          excused = excused || keyword.find(word) != std::string::npos;
      EXPECT_TRUE(excused) << "missing: " << row;
    }
  }
}

}  // namespace
}  // namespace yanzhou
