/*
 * Runs the market keyword collection on a worker. start_market_collector refuses to start without
 * a login, and start_run hands a temporary MarketRun to the job. The run reads the keywords,
 * period, device, pause and single-word switch from the page, or takes them from a retry, then
 * asks the market service once per keyword. Each reply is sorted into login gone, risk control,
 * broken, empty or records; records become rows appended under the table's lock, and each is kept
 * in the run history. Unanswered keywords are offered to a retry, which starts a new run with the
 * same choices.
 */
#include "collectors/market_collector.h"

#include <chrono>
#include <optional>
#include <random>

#include "base/text.h"
#include "collectors/keyword_rows.h"
#include "collectors/keyword_run.h"
#include "collectors/market_reply.h"
#include "collectors/risk_control.h"
#include "collectors/run_history.h"
#include "jobs/controls/market_page.h"
#include "jobs/controls/shell.h"
#include "jobs/job_control.h"
#include "jobs/window_model.h"
#include "sessions/service_config.h"
#include "sessions/session_texts.h"
#include "sessions/usage_ping.h"
#include "tables/columns/market.h"
#include "web/codecs.h"
#include "web/cookie_store.h"
#include "web/fetch_page.h"

namespace yanzhou {
namespace {

namespace page = controls::market;
constexpr const char* kNotLoggedIn = "点击登录淘宝账号";
const std::string kLoginGone = "生意参谋登录已失效，已获取的数据都保留着。请重新登录后再搜索";
const std::string kRiskControl =
    "生意参谋要求验证（滑块或操作过于频繁），已暂停：请在浏览器中完成验证，稍后点“继续”接着获取当前关键词";
// Left open at the end: the gave-up path appends the keyword and a closing quote mark, so the
// message names the keyword that was skipped.
const std::string kRiskControlGaveUp = "生意参谋要求验证（滑块或操作过于频繁），已重试" +
                                       std::to_string(kRiskControlRetries) +
                                       "次仍未通过，已暂停：点“继续”接着获取下一个关键词，未获取的是“";

// The pause between keywords, drawn once per run for "50-120秒极慢".
long pause_milliseconds(int choice, double scale) {
  // Choices 0 to 2 are fixed pauses of 3, 5 and 8 seconds, choice 3 draws 50 to 120 seconds with a
  // wall-clock seed, and any other index gives no pause. The result is scaled: choice 1 with scale
  // 0.5 gives 2500 ms.
  long ms = 0;
  switch (choice) {
    case 0:
      ms = 3000;
      break;
    case 1:
      ms = 5000;
      break;
    case 2:
      ms = 8000;
      break;
    case 3: {
      std::mt19937 random(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
      ms = std::uniform_int_distribution<long>(50000, 120000)(random);
      break;
    }
    default:
      break;
  }
  return static_cast<long>(static_cast<double>(ms) * scale);
}

// Period and device as the last run left them when a list has no selection.
MarketQueryChoice read_choice(WindowModel& window, MarketMemory& memory) {
  // Starting from the remembered choice lets an unselected device or period keep the last run's
  // value. The end date is reset every time, and period index 1, for example, gives start
  // day_text(7) with period "7".
  MarketQueryChoice choice = memory.last_choice();
  int device = window.selected_index(page::kDevice);
  if (device >= 0 && device <= 2) choice.device = std::to_string(device);
  choice.end_date = day_text(1);
  switch (window.selected_index(page::kPeriod)) {
    case 0:
      choice.start_date = day_text(1), choice.period = "1";
      break;
    case 1:
      choice.start_date = day_text(7), choice.period = "7";
      break;
    case 2:
      choice.start_date = day_text(30), choice.period = "30";
      break;
    default:
      break;
  }
  // Remembered even when nothing was selected, so the next run starts from this run's dates.
  memory.remember(choice);
  return choice;
}

// What a run asks: read from the page at its start, or kept for a retry of the keywords it left unanswered.
struct MarketAsk {
  std::vector<std::string> keywords;
  MarketQueryChoice choice;
  long pause_ms = 0;
  bool single_word = false;
};

// Declared ahead so that the retry function built in MarketRun::run can start a new run.
void start_run(WindowModel& window, JobControl& jobs, const ServiceConfig& config, const CookieStore& cookies,
               SessionTexts& session, MarketMemory& memory, KeywordHistory* history,
               std::optional<MarketAsk> retry);

// One run: the state its steps share.
class MarketRun {
 public:
  MarketRun(WindowModel& window, JobControl& jobs, const ServiceConfig& config, const CookieStore& cookies,
            SessionTexts& session, MarketMemory& memory, KeywordHistory* history)
      : window_(window),
        jobs_(jobs),
        config_(config),
        cookies_(cookies),
        session_(session),
        memory_(memory),
        history_(history),
        table_(window.table(page::kTable)) {}

  void run(std::optional<MarketAsk> retry) {
    usage_ping(config_, CounterId::market);
    // Emplaced before anything else, so the job's lock is held while the page is read and for the
    // rest of the run.
    keyword_run_.emplace(window_, jobs_, JobKind::market);
    // A retry takes every setting from the earlier run, not from the page, so changes made on the
    // page since then do not apply.
    if (retry) {
      asked_ = std::move(*retry);
    } else {
      asked_.pause_ms = pause_milliseconds(window_.selected_index(page::kDelay), config_.pause_scale);
      asked_.choice = read_choice(window_, memory_);
      asked_.single_word = window_.is_checked(page::kSingleWordsOnly);
      asked_.keywords = split_lines(window_.text(page::kKeywords));
    }
    pause_ms_ = asked_.pause_ms;
    choice_ = asked_.choice;
    single_word_ = asked_.single_word;
    const std::vector<std::string>& keywords = asked_.keywords;
    {
      // Built from the rows present now; rows this run appends are added to it in append.
      auto locked = table_.lock();
      known_.emplace(locked, columns::market::kKeyword);
    }
    run_history_.emplace(
        history_, window_,
        HistoryRun{HistorySource::market, history_ ? history_->today() : std::string(), choice_.period,
                   choice_.start_date, choice_.end_date, choice_.device, session_.advisor_account.get()});
    bool login_gone = false;
    // Each turn first passes the pause gate and the stop test; a stop there returns unfinished, so
    // that keyword is not counted done.
    keyword_run_->over(keywords, [&](std::size_t i) {
      if (stopped()) return KeywordTurn::unfinished;
      const std::string keyword(trim_blanks(keywords[i]));
      answered_ = false;
      std::optional<bool> went_on = collect(keyword);
      run_history_->end_keyword(keyword, answered_);
      // Without a value the login is gone: with 5 keywords and the login lost at index 2, keywords
      // 2, 3 and 4 are all left for a retry.
      if (!went_on) {
        login_gone = true;
        for (std::size_t k = i; k < keywords.size(); ++k)
          unanswered().add(std::string(trim_blanks(keywords[k])));
        return KeywordTurn::unfinished;
      }
      // A false from collect means the run was stopped inside the keyword; the keyword still
      // counts as done.
      if (!*went_on || jobs_.market_stop.load()) return KeywordTurn::last;
      jobs_.sleep(pause_ms_, &jobs_.market_stop);
      return KeywordTurn::next;
    });
    // After the login went, the keyword it went at and those after it are left to a retry.
    if (login_gone) window_.set_text(page::kLoginButton, kNotLoggedIn);
    // The retry function captures asked_ by value, because this MarketRun is a temporary that is
    // destroyed when run returns, while the retry may start later.
    keyword_run_->tell_end(
        login_gone ? kLoginGone : "关键词已经处理完毕",
        [&window = window_, &jobs = jobs_, &config = config_, &cookies = cookies_, &session = session_,
         &memory = memory_, history = history_, asked = asked_](std::vector<std::string> again) {
          MarketAsk ask = asked;
          ask.keywords = std::move(again);
          start_run(window, jobs, config, cookies, session, memory, history, std::move(ask));
        });
  }

 private:
  UnansweredKeywords& unanswered() { return keyword_run_->unanswered(); }

  // The pause gate, then the stop test; true when the run must end.
  bool stopped(const std::string& paused_text = "已经暂停获取") {
    jobs_.pause_gate(jobs_.market_pause, jobs_.market_stop, window_, paused_text);
    if (!jobs_.market_stop.load()) return false;
    window_.set_text(controls::shell::kStatusLabel, "已经停止操作");
    return true;
  }

  // One keyword: false when the run was stopped, nothing when the login is gone.
  std::optional<bool> collect(const std::string& keyword) {
    // Only the risk-control case loops. The keyword is requested at most kRiskControlRetries + 1
    // times; with 3 retries that is 4 requests.
    for (int retries = 0;; ++retries) {
      MarketReply reply = request(keyword);
      switch (reply.kind) {
        case ReplyKind::login_gone:
          return std::nullopt;
        case ReplyKind::risk_control:
          // Paused as "暂停" would; "继续" asks for the same keyword again, a few times at most, then goes
          // on with the next one.
          jobs_.set_flag(jobs_.market_pause, true);
          // The seller solves the check in the login window, on the page the answer names.
          window_.show_check_page(WindowModel::LoginService::advisor,
                                  check_page_address(reply.check_address, config_.market_host,
                                                     "https://" + config_.advisor_host + "/"));
          // While retries remain, stopped() waits at the pause gate with the check text, and the
          // request is repeated after "继续".
          if (retries < kRiskControlRetries) {
            if (stopped(kRiskControl)) return false;
            continue;
          }
          // Retries used up: the keyword is marked unanswered, and the run waits once more at the
          // gate before the next keyword, ending instead if stopped.
          unanswered().add(keyword);
          return !stopped(kRiskControlGaveUp + keyword + "”");
        // Counted as done for the progress, yet kept as unanswered so that a retry asks it again.
        case ReplyKind::broken:
          unanswered().add(keyword);  // nothing for this keyword, the run goes on
          return true;
        // A valid empty answer: the keyword counts as answered, but no row is added.
        case ReplyKind::no_records:
          answered_ = true;
          return true;
        case ReplyKind::records:
          answered_ = true;
          return add_records(keyword, reply.records);
      }
    }
  }

  MarketReply request(const std::string& keyword) {
    FetchPageCall call;
    // A fresh time stamp and the session's current token are used on every try, and the browser
    // cookies are read again each time.
    call.url = market_request_url(config_.market_host, choice_, keyword, session_.advisor_token.get(),
                                  unix_time_text());
    call.cookie = read_browser_cookies(cookies_, "https://" + config_.market_host);
    std::string body = fetch_page(call);
    return read_market_reply(body, {call.failure, call.final_url});
  }

  void show_progress(const std::string& keyword, std::size_t count, std::size_t l, bool last = false) {
    // Coalesced: the label changes many times a second at most, and always shows the last record handled.
    auto now = std::chrono::steady_clock::now();
    // Throttled unless this is the first, the final or the matching record, or 100 ms have passed;
    // 500 records handled in 2 seconds give about 20 updates plus the first and the last.
    if (!last && l != count && l != 1 && now - last_progress_ < std::chrono::milliseconds(100)) return;
    last_progress_ = now;
    window_.set_text(
        controls::shell::kStatusLabel,
        keyword + "共有" + std::to_string(count) + "个关键词，正在处理第" + std::to_string(l) + "个关键词");
  }

  bool add_records(const std::string& keyword, const std::vector<MarketRecord>& records) {
    const std::size_t count = records.size();
    for (std::size_t l = 1; l <= count; ++l) {
      if (stopped()) return false;
      show_progress(keyword, count, l);
      if (stopped()) return false;
      const MarketRecord& record = records[l - 1];
      // Without the single-word switch, every related word is offered and only words already in
      // the table are skipped.
      if (!single_word_) {
        append(market_row(record), true);
        continue;
      }
      // In single-word mode, only the record whose trimmed word equals the keyword is added,
      // without the known-word check, and the loop ends there.
      if (trim_blanks(record.word()) == keyword) {
        show_progress(keyword, count, l, true);  // the keyword ends on this record: its text stays
        if (stopped()) return false;
        append(market_row(record), false);
        break;
      }
      // No record matched: a row with only the keyword and popularity "0" is added; its other
      // cells are empty.
      if (l == count) {
        if (stopped()) return false;
        std::vector<std::string> row(columns::market::kDealCost + 1);
        row[columns::market::kKeyword] = keyword;
        row[columns::market::kPopularity] = "0";
        append(std::move(row), false);
      }
    }
    // True also after the single-word break; only a stop returns false.
    return true;
  }

  // Appends a row unless (when asked) its word is in the table already; the check and the append are
  // one step under the table's lock.
  void append(std::vector<std::string> row, bool skip_known) {
    {
      auto locked = table_.lock();
      // The check and the append happen under one lock, so two records with the same word cannot
      // both get through. counter_ grows only for rows that are appended: of 3 records with the
      // second already known, the rows are numbered 1 and 2.
      if (skip_known && known_->contains(locked, row[columns::market::kKeyword])) return;
      row[columns::market::kNumber] = std::to_string(++counter_);
      int added = locked.append_row(row);
      known_->add(locked, added);
    }
    // Recorded in the history after the lock is released, with the number it was given.
    run_history_->keep(row);
  }

  WindowModel& window_;
  JobControl& jobs_;
  const ServiceConfig& config_;
  const CookieStore& cookies_;
  SessionTexts& session_;
  MarketMemory& memory_;
  KeywordHistory* history_;
  ResultTable& table_;
  long pause_ms_ = 0;
  MarketQueryChoice choice_;
  bool single_word_ = false;
  std::optional<KeywordRows> known_;
  // Per run, so a retry's rows are numbered from 1 again.
  long counter_ = 0;
  MarketAsk asked_;
  std::optional<KeywordRun> keyword_run_;  // from the run's start, under the job's lock
  std::optional<RunHistory> run_history_;
  bool answered_ = false;  // the keyword being asked got a reply with records or none
  std::chrono::steady_clock::time_point last_progress_{};
};

}  // namespace

std::string market_request_url(const std::string& market_host, const MarketQueryChoice& choice,
                               const std::string& keyword, const std::string& token,
                               const std::string& time_stamp) {
  // The dates are joined by %7C, and the period goes into dateType: period "7" with device "2"
  // gives "dateType=recent7&device=2". The token and the time stamp are inserted as given.
  return "https://" + market_host + "/searchword/relatedWord.json?dateRange=" + choice.start_date + "%7C" +
         choice.end_date + "&dateType=recent" + choice.period + "&device=" + choice.device +
         "&keyword=" + url_encode(keyword, false, true) + "&sycmToken=" + token + "&_=" + time_stamp;
}

MarketQueryChoice MarketMemory::last_choice() const {
  std::lock_guard<std::mutex> hold(mutex_);
  if (last_) return *last_;
  // Before any run, both dates are day_text(1), and the period and device keep the defaults "1"
  // and "0".
  MarketQueryChoice first;
  first.start_date = first.end_date = day_text(1);
  return first;
}

void MarketMemory::remember(const MarketQueryChoice& choice) {
  std::lock_guard<std::mutex> hold(mutex_);
  last_ = choice;
}

void start_market_collector(WindowModel& window, JobControl& jobs, const ServiceConfig& config,
                            const CookieStore& cookies, SessionTexts& session, MarketMemory& memory,
                            KeywordHistory* history) {
  // The login is judged by the button's text; a run whose login went sets this text, so the next
  // press is refused.
  if (window.text(page::kLoginButton) == kNotLoggedIn) {
    window.show_message("请您先登录淘宝账号");
    return;
  }
  start_run(window, jobs, config, cookies, session, memory, history, std::nullopt);
}

namespace {

void start_run(WindowModel& window, JobControl& jobs, const ServiceConfig& config, const CookieStore& cookies,
               SessionTexts& session, MarketMemory& memory, KeywordHistory* history,
               std::optional<MarketAsk> retry) {
  // The retry is moved into the worker's function, which must be mutable to move it on into run.
  // The second function clears market_stop and market_pause.
  jobs.start_job(
      JobKind::market, window,
      [&window, &jobs, &config, &cookies, &session, &memory, history, retry = std::move(retry)]() mutable {
        // The MarketRun lives only for this call; the objects it refers to must outlive it.
        MarketRun(window, jobs, config, cookies, session, memory, history).run(std::move(retry));
      },
      [&jobs] {
        jobs.set_flag(jobs.market_stop, false);
        jobs.set_flag(jobs.market_pause, false);
      });
}

}  // namespace

}  // namespace yanzhou
