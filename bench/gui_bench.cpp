// The window keeps up with long passes on its tables. Each pass runs on a worker while a probe timer on
// the window's event loop scrolls the table it shows (as a seller does while waiting) and records the
// longest gap between its ticks: appending 200,000 market rows at full speed, the order import of a file,
// the integration of a folder of report workbooks, 去重 of 1,000,000 derived words and a market screening
// of 1,000,000 rows. Prints the figures.
//
//   gui_bench [ORDER_FILE REPORT_FOLDER]   (bench/run-gui-bench makes both)
//
// Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "app/result_table_view.h"
#include "jobs/controls/derived_words_page.h"
#include "jobs/controls/integration_page.h"
#include "jobs/controls/market_page.h"
#include "jobs/controls/order_page.h"
#include "jobs/job_control.h"
#include "offline/order_statistics.h"
#include "offline/store_integration.h"
#include "offline/streamed_file.h"
#include "screening/derived_words.h"
#include "screening/market_screening.h"
#include "tables/columns/derived.h"
#include "tables/columns/market.h"

namespace {

using yanzhou::ResultTable;

// Brings the page holding `widget` to the front, through every tab on the way.
void show_page_of(QWidget* widget) {
  for (QWidget* child = widget; child && child->parentWidget(); child = child->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
    if (!stack) continue;
    if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
      tabs->setCurrentWidget(child);
    else
      stack->setCurrentWidget(child);
  }
}

struct Gap {
  qint64 longest_ms = 0;
  qint64 total_ms = 0;
  qint64 ticks = 0;
};

// Runs `work` on a worker while the window scrolls the view a row further and repaints it every 5 ms;
// the pass ends when the work is done and the view shows the table's rows.
Gap measure(yanzhou::MainWindow& window, const std::string& table_name, const std::function<void()>& work) {
  yanzhou::ResultTableView* view = window.table_view(table_name);
  ResultTable& table = window.table(table_name);
  show_page_of(view);
  {  // the seller is on the page when the pass starts
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
  }
  std::atomic<bool> done{false};
  QElapsedTimer clock;
  Gap gap;
  qint64 last_tick = 0;
  QEventLoop loop;  // QApplication::quit() would close the window
  QTimer probe;
  probe.setInterval(5);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    gap.longest_ms = std::max(gap.longest_ms, now - last_tick);
    last_tick = now;
    ++gap.ticks;
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 1);
    view->viewport()->repaint();
    if (done.load() && view->model()->rowCount() == table.row_count()) loop.quit();
  });
  clock.start();
  probe.start();
  std::thread worker([&] {
    work();
    done = true;
  });
  loop.exec();
  worker.join();
  gap.total_ms = clock.elapsed();
  return gap;
}

void report(const char* pass, const Gap& gap, int rows) {
  std::printf("%-40s %8lld ms, %7d rows shown, %6lld ticks, longest window gap %5lld ms\n", pass,
              static_cast<long long>(gap.total_ms), rows, static_cast<long long>(gap.ticks),
              static_cast<long long>(gap.longest_ms));
  std::fflush(stdout);
}

std::string derived_word(int i) {
  static const char* const kStems[] = {"连衣裙", "半身裙", "T恤", "衬衫", "牛仔裤", "卫衣", "外套", "毛衣"};
  static const char* const kMods[] = {"女", "夏季", "新款", "韩版", "宽松", "显瘦", "长款", "大码"};
  return std::string(kMods[i % 8]) + kStems[(i / 8) % 8] + kMods[(i / 64) % 8] + std::to_string(i % 400000);
}

// A worker fills the table (not measured), and the window catches up.
void fill(yanzhou::MainWindow& window, const std::string& table_name,
          const std::function<std::vector<std::string>(int)>& make_row, int rows) {
  measure(window, table_name, [&] {
    ResultTable& table = window.table(table_name);
    auto locked = table.lock();
    locked.reserve_rows(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) locked.append_row(make_row(i));
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  yanzhou::JobControl jobs;
  yanzhou::MainWindowOptions options;
  options.with_browsers = false;
  yanzhou::MainWindow window(jobs, options);
  window.resize(1200, 800);
  window.show();
  QApplication::processEvents();  // the window opens on its welcome page when first activated
  namespace controls = yanzhou::controls;

  {
    constexpr int kRows = 200000;
    const std::string name = controls::market::kTable.str();
    Gap gap = measure(window, name, [&] {
      ResultTable& table = window.table(name);
      for (int i = 0; i < kRows; ++i)
        table.append_row(std::vector<std::string>{std::to_string(i + 1), "连衣裙" + std::to_string(i), "1234",
                                                  "2345", "5.23%", "31.5%", "123456", "1.56", "2.1%", "10",
                                                  "74"});
    });
    report("appending 200,000 market rows one by one", gap, window.table(name).row_count());
  }

  if (argc == 3) {
    const std::string orders = controls::orders::kTable.str();
    Gap gap = measure(window, orders, [&] {
      yanzhou::Result<yanzhou::StreamedFile, yanzhou::FileFailure> file =
          yanzhou::StreamedFile::open(argv[1]);
      if (file) yanzhou::summarize_order_file(*file, window.table(orders), [] { return false; });
    });
    report("order import", gap, window.table(orders).row_count());

    const std::string merged = controls::integration::kTable.str();
    gap = measure(window, merged, [&] {
      yanzhou::integrate_reports(window.table(merged), yanzhou::report_files(argv[2]), nullptr,
                                 [] { return false; });
    });
    report("integration of the report folder", gap, window.table(merged).row_count());
  }

  constexpr int kMillion = 1000000;
  const std::string derived = controls::derived::kTable.str();
  fill(
      window, derived,
      [](int i) {
        namespace c = yanzhou::columns::derived;
        constexpr int kLast = c::kCompetition;
        std::vector<std::string> row(kLast + 1);
        row[0] = std::to_string(i + 1);
        row[c::kKeyword] = derived_word(i);
        return row;
      },
      kMillion);
  Gap gap = measure(window, derived, [&] { yanzhou::dedupe_derived_words(window.table(derived)); });
  report("去重 of 1,000,000 derived words", gap, window.table(derived).row_count());

  const std::string market = controls::market::kTable.str();
  window.table(market).delete_all_rows();
  fill(
      window, market,
      [](int i) {
        namespace c = yanzhou::columns::market;
        constexpr int kLast = c::kDealCost;
        std::vector<std::string> row(kLast + 1);
        row[0] = std::to_string(i + 1);
        row[c::kKeyword] = derived_word(i);
        row[c::kPopularity] = std::to_string(i % 5000);
        row[c::kConversion] = std::to_string(i % 13) + ".5%";
        row[c::kAdPrice] = std::to_string(i % 7) + ".25";
        return row;
      },
      kMillion);
  yanzhou::MarketLimits limits;
  limits.min_popularity = 1000;
  limits.delete_words = {"韩版"};
  gap = measure(window, market, [&] { yanzhou::screen_market_rows(window.table(market), limits); });
  report("market screening of 1,000,000 rows", gap, window.table(market).row_count());

  jobs.shut_down(std::chrono::milliseconds(100));
  return 0;
}
