// A market collector run against yanzhou-sim with no pause between keywords: keywords per second, and the
// cost per keyword when the table already holds 10,000, 100,000 and 1,000,000 rows (the duplicate check
// must not grow with the table). usage: market_run_bench [KEYWORDS]  (default 2,000 per table size)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "collectors/market_collector.h"
#include "jobs/controls/market_page.h"
#include "jobs/controls/shell.h"
#include "jobs/job_control.h"
#include "jobs/memory_window.h"
#include "sessions/advisor_session.h"
#include "sessions/service_config.h"
#include "sessions/session_texts.h"
#include "support/http_client.h"
#include "support/sim_process.h"
#include "tables/columns/market.h"
#include "web/memory_cookie_store.h"
#include "web/transport_settings.h"

// Comes before main: transport settings, service config and a logged-in cookie store are set up
// once, against the simulator, and shared by every round.
int main(int argc, char** argv) {
  using namespace yanzhou;
  const int keywords = argc > 1 ? std::atoi(argv[1]) : 2000;
  testing::SimProcess sim;
  // Transport settings are process-wide: they point every request at the simulator and its CA
  // file, and are cleared again once all rounds are done.
  set_transport_settings({sim.connect_to(), sim.variable("YANZHOU_CA_FILE")});
  ServiceConfig config;
  config.advisor_host = sim.variable("YANZHOU_ADVISOR_HOST");
  config.market_host = sim.variable("YANZHOU_MARKET_HOST");
  // A scale of 0 drops the collector's pauses, so the time taken is the work per keyword alone.
  config.pause_scale = 0;
  // Sets the simulator's default record count to 20 and its log limit to 100 before any run.
  testing::HttpCall settings{"http://" + config.advisor_host + "/__sim/config",
                             "POST",
                             R"({"default_record_count":20,"log_limit":100})",
                             {},
                             sim.connect_to(),
                             ""};
  testing::http_call(settings);
  MemoryCookieStore browser;
  testing::HttpCall login{"https://" + config.advisor_host + "/login",
                          "POST",
                          "username=bench&password=x",
                          {},
                          sim.connect_to(),
                          sim.variable("YANZHOU_CA_FILE")};
  // Each Set-Cookie of the login reply is kept in the cookie store, which every round's login
  // check and collector then use.
  for (const std::string& line : testing::http_call(login).all("Set-Cookie"))
    browser.add_from_header(login.url, line);

  for (int existing : {10000, 100000, 1000000}) {
    // A new window, session, memory and job control each round, so no round starts from another's
    // table or state.
    MemoryWindow window;
    SessionTexts session;
    MarketMemory memory;
    JobControl jobs;
    // Without a confirmed login no run can be measured, so the program ends with 1.
    if (!confirm_advisor_login(window, browser, session, config)) return 1;
    ResultTable& table = window.table(controls::market::kTable);
    {
      auto locked = table.lock();
      for (int i = 0; i < existing; ++i) {
        // Sized to kDealCost + 1 so every market column index exists; their keywords begin with
        // 已有, so none equals a listed keyword.
        std::vector<std::string> row(columns::market::kDealCost + 1);
        row[columns::market::kKeyword] = "已有词" + std::to_string(i);
        locked.append_row(row);
      }
    }
    std::string list;
    // Keywords 词0, 词1 and so on, one per CRLF-ended line.
    for (int k = 0; k < keywords; ++k) list += "词" + std::to_string(k) + "\r\n";
    window.set_text(controls::market::kKeywords, list);
    // Emptied first so that only this run's completion text ends the wait.
    window.set_text(controls::shell::kStatusLabel, "");
    auto start = std::chrono::steady_clock::now();
    start_market_collector(window, jobs, config, browser, session, memory);
    // Polls every 5 ms until the status shows the done text and no market job is still running, so
    // the time taken can run up to about 5 ms past the real end.
    while (window.text(controls::shell::kStatusLabel) != "关键词已经处理完毕" ||
           jobs.running(JobKind::market))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%7d rows before: %d keywords in %.2f s, %.3f ms per keyword, %d rows after\n", existing,
                keywords, seconds, seconds * 1000 / keywords, table.row_count());
    // Stops the round's jobs, waiting up to 5 s, before the round's objects go out of scope.
    jobs.shut_down(std::chrono::seconds(5));
  }
  set_transport_settings({});
  return 0;
}
