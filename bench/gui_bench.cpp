// The window keeps up with a worker: a worker appends 200,000 market rows at full speed while a probe
// timer on the window's event loop records the longest gap between its ticks. Prints the figures.
// Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/main_window.h"
#include "app/result_table_view.h"
#include "jobs/controls/market_page.h"
#include "jobs/controls/shell.h"
#include "jobs/job_control.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  yanzhou::JobControl jobs;
  yanzhou::MainWindowOptions options;
  options.with_browsers = false;
  yanzhou::MainWindow window(jobs, options);
  window.show();
  window.model().select_page(yanzhou::controls::shell::kPages, 0);
  yanzhou::ResultTable& table = window.table(yanzhou::controls::market::kTable.str());
  auto* view = window.table_view("市场行情列表框");

  constexpr int kRows = 200000;
  std::atomic<bool> done{false};
  QElapsedTimer clock;
  qint64 last_tick = 0, longest_gap = 0, ticks = 0;
  QTimer probe;
  probe.setInterval(5);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    qint64 now = clock.elapsed();
    longest_gap = std::max(longest_gap, now - last_tick);
    last_tick = now;
    ++ticks;
    if (done.load() && view->model()->rowCount() == kRows) app.quit();
  });
  clock.start();
  probe.start();
  std::thread worker([&] {
    for (int i = 0; i < kRows; ++i) {
      table.append_row(std::vector<std::string>{std::to_string(i + 1), "连衣裙" + std::to_string(i), "1234",
                                                "2345", "5.23%", "31.5%", "123456", "1.56", "2.1%", "10",
                                                "74"});
    }
    done = true;
  });
  app.exec();
  worker.join();
  std::printf("rows shown: %d of %d in %lld ms; probe ticks: %lld; longest event-loop gap: %lld ms\n",
              view->model()->rowCount(), kRows, static_cast<long long>(clock.elapsed()),
              static_cast<long long>(ticks), static_cast<long long>(longest_gap));
  jobs.shut_down(std::chrono::milliseconds(100));
  return 0;
}
