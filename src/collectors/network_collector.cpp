#include "collectors/network_collector.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/text.h"
#include "collectors/ad_query.h"
#include "collectors/keyword_run.h"
#include "collectors/risk_control.h"
#include "collectors/run_history.h"
#include "jobs/controls/keyword_query_page.h"
#include "jobs/controls/shell.h"
#include "sessions/usage_ping.h"
#include "tables/columns/keyword_query.h"
#include "web/codecs.h"

namespace yanzhou {
namespace {

namespace page = controls::keyword_query;
namespace col = columns::keyword_query;

// The impression share comes under a key ending in "ssionRate" (impressionRate).
constexpr std::array<RecordField, 7> kFields{
    {{"ssionRate", true}, {"impression"}, {"click"}, {"ctr"}, {"cvr"}, {"avgPrice"}, {"competition"}}};

std::string percent(const std::optional<std::string>& value) {
  return value ? hundredth(*value) + "%" : "";
}

void start_run(WindowModel& window, JobControl& jobs, const ServiceConfig& config, CookieStore& cookies,
               SessionTexts& session, KeywordHistory* history, std::optional<PerspectiveQuery> retry);

class NetworkRun {
 public:
  NetworkRun(WindowModel& window, JobControl& jobs, const ServiceConfig& config, CookieStore& cookies,
             SessionTexts& session, KeywordHistory* history)
      : window_(window),
        jobs_(jobs),
        config_(config),
        cookies_(cookies),
        session_(session),
        history_(history),
        query_(cookies, session),
        table_(window.table(page::kTable)) {}

  void run(std::optional<PerspectiveQuery> retry) {
    usage_ping(config_, CounterId::network);
    keyword_run_.emplace(window_, jobs_, JobKind::network);
    asked_ = retry ? std::move(*retry)
                   : read_perspective_query(window_, page::kKeywords, page::kPeriod, page::kDelay,
                                            config_.pause_scale);
    pause_ms_ = asked_.pause_ms;
    dates_ = asked_.dates;
    const std::vector<std::string>& keywords = asked_.keywords;
    run_history_.emplace(history_, window_,
                         ad_history_run(HistorySource::network, dates_, history_, session_));
    keyword_run_->over(keywords, [&](std::size_t i) {
      window_.set_text(controls::shell::kStatusLabel, "正在查询---" + keywords[i] + "数据信息" +
                                                          std::to_string(i + 1) + "/" +
                                                          std::to_string(keywords.size()));
      const bool went_on = collect(keywords[i]);
      if (!history_row_.empty()) run_history_->keep(history_row_);
      run_history_->end_keyword(keywords[i], answered_);
      if (went_on) return KeywordTurn::next;
      if (login_gone_) unanswered().add_from(keywords, i);
      return KeywordTurn::unfinished;
    });
    keyword_run_->tell_end(
        "数据处理完毕",
        [&window = window_, &jobs = jobs_, &config = config_, &cookies = cookies_, &session = session_,
         history = history_, asked = asked_](std::vector<std::string> again) {
          PerspectiveQuery query = asked;
          query.keywords = std::move(again);
          start_run(window, jobs, config, cookies, session, history, std::move(query));
        },
        login_gone_);
  }

 private:
  UnansweredKeywords& unanswered() { return keyword_run_->unanswered(); }

  // The pause gate, then the stop test; true when the run must end.
  bool stopped(const std::string& paused_text = "已经暂停获取") {
    jobs_.pause_gate(jobs_.query_pause, jobs_.query_stop, window_, paused_text);
    if (!jobs_.query_stop.load()) return false;
    window_.set_text(controls::shell::kStatusLabel, "已经停止操作");
    return true;
  }

  // One request, asked again after the seller passed a risk-control check (kRiskControlRetries times at
  // most; then the keyword goes unanswered and the run stays paused until the seller goes on with the next
  // one). Nothing when the run must end: the login expired (told as `full_expiry` says) or the seller
  // stopped.
  std::optional<AdReply> ask(const std::string& keyword, int type, bool full_expiry) {
    const std::string url = network_url(config_, keyword, dates_.start, dates_.end, type);
    std::optional<AdReply> asked =
        query_.ask_through_checks(url, network_referer(keyword), "click", kFields, window_, jobs_,
                                  &jobs_.query_pause, &jobs_.query_stop);
    if (!asked) return std::nullopt;
    AdReply& reply = *asked;
    if (reply.kind == ReplyKind::login_gone) {
      login_gone_ = true;
      tell_ad_login_expired(window_, full_expiry);
      return std::nullopt;
    }
    if (reply.kind == ReplyKind::risk_control) {
      unanswered().add(keyword);
      jobs_.set_flag(jobs_.query_pause, true);
      if (stopped("直通车要求验证（滑块或操作过于频繁），关键词“" + keyword + "”已重试" +
                  std::to_string(kRiskControlRetries) +
                  "次仍未通过，已暂停：点“继续搜索”接着查询下一个关键词"))
        return std::nullopt;
    }
    if (reply.kind == ReplyKind::broken) unanswered().add(keyword);
    return asked;
  }

  // Writes a group into the keyword's row. A keyword without a row yet gets one: the first placement
  // record makes it, and device figures of a keyword without placement records get a row of their own.
  // A row the seller deleted meanwhile takes nothing more.
  void write_group(const std::string& keyword, int first_column, const RecordValues& record) {
    const std::array<std::string, col::kGroupSize> cells = {
        hundredth_cell(record[0]), record[1].value_or(""),    record[2].value_or(""), percent(record[3]),
        percent(record[4]),        hundredth_cell(record[5]), record[6].value_or("")};
    if (history_row_.empty()) {
      history_row_.resize(col::kWireless + col::kGroupSize);
      history_row_[col::kKeyword] = keyword;
    }
    std::copy(cells.begin(), cells.end(), history_row_.begin() + first_column);
    auto locked = table_.lock();
    int row;
    if (!row_) {
      std::vector<std::string> fresh(col::kWireless + col::kGroupSize);
      fresh[col::kKeyword] = keyword;
      row = locked.append_numbered_row(std::move(fresh));
      row_ = locked.row_id(row);
    } else if ((row = locked.row_of(*row_)) < 0) {
      return;
    }
    for (int k = 0; k < col::kGroupSize; ++k) locked.set_cell_text(row, first_column + k, cells[k]);
  }

  // The records of one reply into the row: the first into `first_group`, every later one into the next
  // group (a third overwriting the second), each after the pause gate. False when the seller stopped.
  bool write_records(const std::string& keyword, const AdReply& reply, int first_group) {
    const std::vector<RecordValues>& records = reply.records;
    for (std::size_t j = 0; j < records.size(); ++j) {
      if (stopped()) return false;
      write_group(keyword, j == 0 ? first_group : first_group + col::kGroupSize, records[j]);
    }
    return true;
  }

  // One keyword: false when the run ends.
  bool collect(const std::string& keyword) {
    row_.reset();
    history_row_.clear();
    answered_ = false;
    std::optional<AdReply> placement = ask(keyword, 1, true);
    if (!placement || stopped()) return false;
    // Refused (the seller went on with the next keyword) or no usable answer: the keyword is left whole to
    // a retry, without a row of device figures alone.
    if (placement->kind == ReplyKind::risk_control || placement->kind == ReplyKind::broken) return true;
    answered_ = true;
    if (!write_records(keyword, *placement, col::kInSite)) return false;
    if (stopped()) return false;
    jobs_.sleep(pause_ms_, &jobs_.query_stop);
    std::optional<AdReply> device = ask(keyword, 2, false);
    if (!device) return false;
    if (device->kind == ReplyKind::risk_control) return true;
    if (!write_records(keyword, *device, col::kPc)) return false;
    if (jobs_.query_stop.load()) return false;
    jobs_.sleep(pause_ms_, &jobs_.query_stop);
    return true;
  }

  WindowModel& window_;
  JobControl& jobs_;
  const ServiceConfig& config_;
  CookieStore& cookies_;
  SessionTexts& session_;
  KeywordHistory* history_;
  AdQuery query_;
  PerspectiveQuery asked_;
  std::optional<KeywordRun> keyword_run_;  // from the run's start, under the job's lock
  bool login_gone_ = false;
  ResultTable& table_;
  long pause_ms_ = 0;
  AdDates dates_;
  std::optional<RowId> row_;  // the current keyword's row, once it has one
  std::optional<RunHistory> run_history_;
  std::vector<std::string> history_row_;  // the current keyword's row as collected, kept in the history
  bool answered_ = false;                 // the current keyword's placement report came
};

}  // namespace

std::span<const RecordField> network_fields() {
  return kFields;
}

std::string network_url(const ServiceConfig& config, const std::string& keyword,
                        const std::string& start_date, const std::string& end_date, int type) {
  return ad_report_url(config, "/report/getNetworkPerspective.htm?bidwordstr=" +
                                   url_encode(keyword, false, true) + "&startDate=" + start_date +
                                   "&endDate=" + end_date + "&perspectiveType=" + std::to_string(type));
}

std::string network_referer(const std::string& keyword) {
  return "&_referer=%2Ftools%2Finsight%2Fqueryresult%3Fkws%3D" +
         url_encode(url_encode(keyword, false, true), true, false) +
         "%26tab%3Dtabs-region%26start%3D%26end%3D";
}

void start_network_collector(WindowModel& window, JobControl& jobs, const ServiceConfig& config,
                             CookieStore& cookies, SessionTexts& session, KeywordHistory* history) {
  if (window.text(page::kKeywords).empty()) {
    window.show_message("请您输入需要查询的关键词");
    return;
  }
  start_run(window, jobs, config, cookies, session, history, std::nullopt);
}

namespace {

void start_run(WindowModel& window, JobControl& jobs, const ServiceConfig& config, CookieStore& cookies,
               SessionTexts& session, KeywordHistory* history, std::optional<PerspectiveQuery> retry) {
  jobs.start_job(
      JobKind::network, window,
      [&window, &jobs, &config, &cookies, &session, history, retry = std::move(retry)]() mutable {
        NetworkRun(window, jobs, config, cookies, session, history).run(std::move(retry));
      },
      [&jobs] {
        jobs.set_flag(jobs.query_stop, false);
        jobs.set_flag(jobs.query_pause, false);
      });
}

}  // namespace

}  // namespace yanzhou
