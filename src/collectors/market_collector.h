#pragma once
// The market keyword collector: for every keyword of 编辑框2 the related words of the Business Advisor
// market service, one row each in 市场行情列表框, words already in the table skipped.

#include <mutex>
#include <optional>
#include <string>

namespace yanzhou {

class CookieStore;
class JobControl;
class KeywordHistory;
class WindowModel;
struct ServiceConfig;
struct SessionTexts;

struct MarketQueryChoice {
  std::string start_date, end_date;  // day texts
  std::string period = "1";          // "1", "7" or "30"
  std::string device = "0";          // "0" all, "1" PC, "2" wireless
};

// The related-word address of one keyword: HTTPS on the market host, every byte of the keyword
// percent-encoded as UTF-8, the token as the login confirmation keeps it, and the time stamp.
std::string market_request_url(const std::string& market_host, const MarketQueryChoice& choice,
                               const std::string& keyword, const std::string& token,
                               const std::string& time_stamp);

// What the market collector keeps of one window between its runs: the period and device of the last run,
// taken again when a list has no selection. Runs on the window's worker read and write it.
class MarketMemory {
 public:
  // The last run's choice; before any run, yesterday for the one-day period, every device.
  MarketQueryChoice last_choice() const;
  void remember(const MarketQueryChoice& choice);

 private:
  mutable std::mutex mutex_;
  std::optional<MarketQueryChoice> last_;
};

// The button 行情搜索按钮: without a confirmed login the seller is told to log in; otherwise the flags
// are cleared and a run starts on a worker. The references must outlive the run. With a history, every
// row the run adds is recorded there too.
void start_market_collector(WindowModel& window, JobControl& jobs, const ServiceConfig& config,
                            const CookieStore& cookies, SessionTexts& session, MarketMemory& memory,
                            KeywordHistory* history = nullptr);

}  // namespace yanzhou
