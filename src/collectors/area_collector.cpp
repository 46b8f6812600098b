#include "collectors/area_collector.h"

#include <array>
#include <optional>

#include "base/text.h"
#include "collectors/ad_query.h"
#include "collectors/risk_control.h"
#include "collectors/unanswered_keywords.h"
#include "jobs/controls/area_page.h"
#include "jobs/controls/shell.h"
#include "sessions/usage_ping.h"
#include "tables/columns/area.h"
#include "web/codecs.h"

namespace yanzhou {
namespace {

namespace page = controls::area;
namespace col = columns::area;

constexpr std::array<RecordField, 6> kFields{
    {{"area"}, {"impression"}, {"click"}, {"ctr"}, {"cvr"}, {"avgPrice"}}};

// A value × 0.01 cut to one decimal; a value the record lacks stays empty.
std::string one_decimal_hundredth(const std::optional<std::string>& value, const char* suffix) {
  return value ? one_decimal(hundredth(*value)) + suffix : "";
}

// What a run asks: the keywords, dates and pause, read from the page at its start (or kept for a retry).
struct AreaQuery {
  std::vector<std::string> keywords;
  AdDates dates;
  long pause_ms = 0;
};

void start_run(WindowModel& window, JobControl& jobs, const ServiceConfig& config, CookieStore& cookies,
               SessionTexts& session, std::optional<AreaQuery> retry);

void run(WindowModel& window, JobControl& jobs, const ServiceConfig& config, CookieStore& cookies,
         SessionTexts& session, std::optional<AreaQuery> retry) {
  usage_ping(config, CounterId::area);
  ResultTable& table = window.table(page::kTable);
  if (!retry) table.delete_all_rows();  // a retry adds to the rows of the run it completes
  std::lock_guard lock(jobs.lock_of(JobKind::area));
  AreaQuery query;
  if (retry) {
    query = std::move(*retry);
  } else {
    query.dates = ad_dates(window.selected_index(page::kPeriod));
    query.pause_ms = static_cast<long>(
        static_cast<double>(delay_milliseconds(window.selected_index(page::kDelay))) * config.pause_scale);
    query.keywords = split_lines(window.text(page::kKeywords));
  }
  AdQuery ask(cookies, session);
  RunProgress& progress = jobs.progress(JobKind::area);
  progress.set_total(query.keywords.size());
  UnansweredKeywords unanswered;
  bool told = false;  // the run's end was told in a message already
  for (std::size_t i = 0; i < query.keywords.size(); ++i) {
    const std::string& keyword = query.keywords[i];
    if (jobs.stop_marker_raised() || jobs.exiting()) break;
    window.set_text(controls::shell::kStatusLabel, "正在透视---" + keyword + "省份信息");
    const std::string url = area_url(config, keyword, query.dates.start, query.dates.end);
    AdReply reply = ask.ask(url, area_referer(keyword), "area", kFields);
    for (int retries = 0; reply.kind == ReplyKind::risk_control && retries < kRiskControlRetries; ++retries) {
      if (!wait_out_ad_risk_control(window, jobs)) break;
      reply = ask.ask(url, area_referer(keyword), "area", kFields);
    }
    if (reply.kind == ReplyKind::login_gone) {
      unanswered.add_from(query.keywords, i);
      tell_ad_login_expired(window, true);
      told = true;
      break;
    }
    if (reply.kind == ReplyKind::risk_control) {
      unanswered.add_from(query.keywords, i);
      if (!jobs.exiting() && !jobs.stop_marker_raised())
        window.show_message(ad_risk_control_end_message(keyword));
      told = true;
      break;
    }
    if (reply.kind == ReplyKind::broken) unanswered.add(keyword);
    for (const RecordValues& record : reply.records) {
      std::vector<std::string> row(col::kKeyword + 1);
      row[col::kProvince] = record[0].value_or("");
      row[col::kImpressions] = record[1].value_or("");
      row[col::kClicks] = record[2].value_or("");
      row[col::kClickRate] = one_decimal_hundredth(record[3], "%");
      row[col::kConversion] = one_decimal_hundredth(record[4], "%");
      row[col::kAveragePrice] = one_decimal_hundredth(record[5], "");
      row[col::kKeyword] = keyword;
      auto locked = table.lock();
      row[col::kNumber] = std::to_string(locked.row_count() + 1);
      locked.append_row(row);
    }
    progress.step();
    jobs.sleep(query.pause_ms);
  }
  unanswered.tell(
      window, jobs, JobKind::area, "数据处理完毕",
      [&window, &jobs, &config, &cookies, &session, query](std::vector<std::string> keywords) {
        AreaQuery again = query;
        again.keywords = std::move(keywords);
        start_run(window, jobs, config, cookies, session, std::move(again));
      },
      told);
}

void start_run(WindowModel& window, JobControl& jobs, const ServiceConfig& config, CookieStore& cookies,
               SessionTexts& session, std::optional<AreaQuery> retry) {
  jobs.start_job(JobKind::area, window,
                 [&window, &jobs, &config, &cookies, &session, retry = std::move(retry)]() mutable {
                   run(window, jobs, config, cookies, session, std::move(retry));
                 });
}

}  // namespace

std::span<const RecordField> area_fields() {
  return kFields;
}

std::string area_url(const ServiceConfig& config, const std::string& keyword, const std::string& start_date,
                     const std::string& end_date) {
  return ad_report_url(config,
                       "/report/getAreaPerspective.htm?bidwordstr=" + url_encode(keyword, false, true) +
                           "&startDate=" + start_date + "&endDate=" + end_date);
}

std::string area_referer(const std::string& keyword) {
  return "&_referer=%2Ftools%2Finsight%2Fqueryresult%3Fkws%3D" +
         url_encode(url_encode(keyword, false, true), false, true) +
         "%26tab%3Dtabs-region%26start%3D%26end%3D";
}

void start_area_collector(WindowModel& window, JobControl& jobs, const ServiceConfig& config,
                          CookieStore& cookies, SessionTexts& session) {
  start_run(window, jobs, config, cookies, session, std::nullopt);
}

}  // namespace yanzhou
