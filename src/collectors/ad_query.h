#pragma once
// The request every advertising-platform collector makes: a POST of the platform's form with the login's
// token and a referer text, sent with the login's cookie text; the reply percent-decoded from UTF-8. Also
// the figure conversions the three reports share.

#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "collectors/service_reply.h"
#include "collectors/unanswered_keywords.h"
#include "history/keyword_history.h"
#include "jobs/job_control.h"
#include "jobs/window_model.h"
#include "sessions/service_config.h"
#include "sessions/session_texts.h"
#include "web/cookie_store.h"

namespace yanzhou {

// A report as the collector reads it: its kind (ReplyKind::login_gone is the expired login) and, for
// ReplyKind::records, the values of the collector's fields in each record.
struct AdReply {
  ReplyKind kind = ReplyKind::broken;
  std::vector<RecordValues> records;
  std::string check_address;  // a risk answer's check page
};

class AdQuery {
 public:
  AdQuery(CookieStore& store, SessionTexts& session) : store_(store), session_(session) {}

  // Sends "sla=json&isAjaxRequest=true&token=" + ad_token + `referer_text` to `url` and reads the
  // percent-decoded reply: records are the objects holding the key `marker`. The cookies the reply sets
  // are folded into ad_cookie in one step with what other runs folded in meanwhile.
  AdReply ask(const std::string& url, const std::string& referer_text, std::string_view marker,
              std::span<const RecordField> fields);

  // The same; after a risk-control answer the seller's check is waited out (wait_out_ad_risk_control
  // with `pause` and `stop`) and the request asked again, kRiskControlRetries times at most. Nothing when
  // the wait ended the run.
  std::optional<AdReply> ask_through_checks(const std::string& url, const std::string& referer_text,
                                            std::string_view marker, std::span<const RecordField> fields,
                                            WindowModel& window, JobControl& jobs,
                                            std::atomic<bool>* pause = nullptr,
                                            const std::atomic<bool>* stop = nullptr);

 private:
  CookieStore& store_;
  SessionTexts& session_;
};

// Every report goes over HTTPS: the session cookie and the token never cross the network in the clear.
std::string ad_report_url(const ServiceConfig& config, const std::string& path_and_query);

// The expired login as the seller is told of it: with `full`, the login button reads "登陆成功点我" (the
// next click confirms again) and the page "登陆直通车" is shown; then the message "登录失效 请重新登录",
// which the worker waits on.
void tell_ad_login_expired(WindowModel& window, bool full);

// Waits out the platform's risk control before the same request goes again; false when the run must end
// instead. A run with pause flags (the network perspective) pauses as "暂停搜索" would, the seller reads
// why, and "继续搜索" goes on ("停止搜索" ends it). The others have no such commands: the seller reads why
// in a message, and the run goes on once it is closed.
bool wait_out_ad_risk_control(WindowModel& window, JobControl& jobs, std::atomic<bool>* pause = nullptr,
                              const std::atomic<bool>* stop = nullptr);
// Before the wait: the page 登陆直通车 shows the check the answer to `request_url` points at (on the
// platform's own site), else the platform's login page.
void show_ad_check_page(WindowModel& window, const std::string& request_url,
                        const std::string& check_address);

// What a run without pause commands (related words, areas) tells the seller when the risk control still
// answers after kRiskControlRetries: the run ends there.
std::string ad_risk_control_end_message(const std::string& keyword);

// For a run without pause commands, what the report of keyword `at` means for the run: true when it ends
// there (the wait was cut short, the login is gone, or the risk control still refuses), the seller told
// and the keyword with those after it left to a retry. A report without a usable answer leaves its
// keyword to the retry and the run goes on.
bool report_ends_run(const std::optional<AdReply>& reply, WindowModel& window, JobControl& jobs,
                     const std::vector<std::string>& keywords, std::size_t at,
                     UnansweredKeywords& unanswered);

// A text value × 0.01 as the cells show it; a value the record lacks stays empty.
std::string hundredth_cell(const std::optional<std::string>& value);

// The figure × 0.01, with at most 13 significant digits (523 → 5.23, 7 → 0.07, 1200 → 12).
std::string hundredth(std::string_view value);
// The text cut after the first digit behind its point, ".0" added to a whole number: 5.23 → 5.2,
// 5 → 5.0, 12.98 → 12.9 (cut, never rounded).
std::string one_decimal(std::string_view number);

// Dates as the platform's pages send them: 0 "昨天", 1 "前天", 2 "过去一周" (from seven days back to
// yesterday); a list without a selection counts as "昨天".
struct AdDates {
  std::string start, end;
};
AdDates ad_dates(int choice);

// What the network and area perspectives ask: the keywords, the dates and the pause, read from their page
// at a run's start, or kept for a retry of the keywords it left unanswered.
struct PerspectiveQuery {
  std::vector<std::string> keywords;
  AdDates dates;
  long pause_ms = 0;
};
PerspectiveQuery read_perspective_query(WindowModel& window, Control keywords, Control period, Control delay,
                                        double pause_scale);

// How an ad platform run is kept in the keyword history: its dates, their length in days as its period (no
// device: the reports have none), the platform's nick as its account, and today as its collection day.
HistoryRun ad_history_run(HistorySource source, const AdDates& dates, const KeywordHistory* history,
                          const SessionTexts& session);

}  // namespace yanzhou
