#include "collectors/network_collector.h"

#include <array>
#include <optional>

#include "base/text.h"
#include "collectors/ad_query.h"
#include "collectors/ad_records.h"
#include "jobs/controls/keyword_query_page.h"
#include "jobs/controls/shell.h"
#include "sessions/usage_ping.h"
#include "tables/columns/keyword_query.h"
#include "web/codecs.h"

namespace yanzhou {
namespace {

namespace page = controls::keyword_query;
namespace col = columns::keyword_query;

constexpr std::array<AdField, 7> kFields{{{"ssionRate", "\""},
                                          {"impression", "\""},
                                          {"click", "\""},
                                          {"ctr", "\""},
                                          {"cvr", "\""},
                                          {"avgPrice", "\""},
                                          {"competition", "\""}}};

// A record's seven cells as its group shows them.
std::array<std::string, col::kGroupSize> group_cells(const std::vector<std::string>& record) {
  return {hundredth(record[0]), record[1], record[2], hundredth(record[3]) + "%", hundredth(record[4]) + "%",
          hundredth(record[5]), record[6]};
}

class NetworkRun {
 public:
  NetworkRun(WindowModel& window, JobControl& jobs, const ServiceConfig& config, CookieStore& cookies,
             SessionTexts& session)
      : window_(window),
        jobs_(jobs),
        config_(config),
        query_(cookies, session),
        table_(window.table(page::kTable)) {}

  void run() {
    usage_ping(config_, CounterId::network);
    std::lock_guard lock(jobs_.lock_of(JobKind::network));
    pause_ms_ = static_cast<long>(
        static_cast<double>(delay_milliseconds(window_.selected_index(page::kDelay))) * config_.pause_scale);
    dates_ = ad_dates(window_.selected_index(page::kPeriod));
    const std::vector<std::string> keywords = split_lines(window_.text(page::kKeywords));
    RunProgress& progress = jobs_.progress(JobKind::network);
    progress.set_total(keywords.size());
    for (std::size_t i = 0; i < keywords.size(); ++i) {
      if (jobs_.stop_marker_raised() || jobs_.exiting()) break;
      window_.set_text(controls::shell::kStatusLabel, "正在查询---" + keywords[i] + "数据信息" +
                                                          std::to_string(i + 1) + "/" +
                                                          std::to_string(keywords.size()));
      if (!collect(keywords[i])) break;
      progress.set_done(i + 1);
    }
    window_.set_text(controls::shell::kStatusLabel, "数据处理完毕");
  }

 private:
  // The pause gate, then the stop test; true when the run must end.
  bool stopped() {
    jobs_.pause_gate(jobs_.query_pause, jobs_.query_stop, window_);
    if (jobs_.query_stop.load() != 1) return false;
    window_.set_text(controls::shell::kStatusLabel, "已经停止操作");
    return true;
  }

  // One request, asked again after the seller passed a risk-control check; nothing when the run must end
  // (the login expired, told as `full_expiry` says, or the seller stopped).
  std::optional<std::string> ask(const std::string& keyword, int type, bool full_expiry) {
    const std::string url = network_url(config_, keyword, dates_.start, dates_.end, type);
    AdReply reply = query_.ask(url, network_referer(keyword));
    while (reply.kind == AdReplyKind::risk_control) {
      if (!wait_out_ad_risk_control(window_, jobs_, &jobs_.query_pause, &jobs_.query_stop))
        return std::nullopt;
      reply = query_.ask(url, network_referer(keyword));
    }
    if (reply.kind == AdReplyKind::expired) {
      tell_ad_login_expired(window_, full_expiry);
      return std::nullopt;
    }
    return std::move(reply.text);
  }

  // Writes a group into the keyword's row. A keyword without a row yet gets one: the first placement
  // record makes it, and device figures of a keyword without placement records get a row of their own.
  // A row the seller deleted meanwhile takes nothing more.
  void write_group(const std::string& keyword, int first_column, const std::vector<std::string>& record) {
    const auto cells = group_cells(record);
    auto locked = table_.lock();
    int row;
    if (!row_) {
      std::vector<std::string> fresh(col::kWireless + col::kGroupSize);
      fresh[col::kNumber] = std::to_string(locked.row_count() + 1);
      fresh[col::kKeyword] = keyword;
      row = locked.append_row(fresh);
      row_ = locked.row_id(row);
    } else if ((row = locked.row_of(*row_)) < 0) {
      return;
    }
    for (int k = 0; k < col::kGroupSize; ++k) locked.set_cell_text(row, first_column + k, cells[k]);
  }

  // The records of one reply into the row: the first into `first_group`, every later one into the next
  // group (a third overwriting the second), each after the pause gate. False when the seller stopped.
  bool write_records(const std::string& keyword, const std::string& reply, int first_group) {
    const auto records = read_ad_records(reply, "click\":\"", kFields);
    for (std::size_t j = 0; j < records.size(); ++j) {
      if (stopped()) return false;
      write_group(keyword, j == 0 ? first_group : first_group + col::kGroupSize, records[j]);
    }
    return true;
  }

  // One keyword: false when the run ends.
  bool collect(const std::string& keyword) {
    row_.reset();
    std::optional<std::string> placement = ask(keyword, 1, true);
    if (!placement || stopped()) return false;
    if (!write_records(keyword, *placement, col::kInSite)) return false;
    if (stopped()) return false;
    jobs_.sleep(pause_ms_, &jobs_.query_stop);
    std::optional<std::string> device = ask(keyword, 2, false);
    if (!device) return false;
    if (!write_records(keyword, *device, col::kPc)) return false;
    if (jobs_.query_stop.load() == 1) return false;
    jobs_.sleep(pause_ms_, &jobs_.query_stop);
    return true;
  }

  WindowModel& window_;
  JobControl& jobs_;
  const ServiceConfig& config_;
  AdQuery query_;
  ResultTable& table_;
  long pause_ms_ = 0;
  AdDates dates_;
  std::optional<RowId> row_;  // the current keyword's row, once it has one
};

}  // namespace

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
                             CookieStore& cookies, SessionTexts& session) {
  if (window.text(page::kKeywords).empty()) {
    window.show_message("请您输入需要查询的关键词");
    return;
  }
  jobs.start_job(
      JobKind::network, window,
      [&window, &jobs, &config, &cookies, &session] {
        NetworkRun(window, jobs, config, cookies, session).run();
      },
      [&jobs] {
        jobs.set_flag(jobs.query_stop, 0);
        jobs.set_flag(jobs.query_pause, 0);
      });
}

}  // namespace yanzhou
