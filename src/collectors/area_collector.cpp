#include "collectors/area_collector.h"

#include <array>

#include "base/text.h"
#include "collectors/ad_query.h"
#include "collectors/ad_records.h"
#include "jobs/controls/area_page.h"
#include "jobs/controls/shell.h"
#include "sessions/usage_ping.h"
#include "tables/columns/area.h"
#include "web/codecs.h"

namespace yanzhou {
namespace {

namespace page = controls::area;
namespace col = columns::area;

constexpr std::array<AdField, 6> kFields{{{"area", "\""},
                                          {"impression", "\""},
                                          {"click", "\""},
                                          {"ctr", "\""},
                                          {"cvr", "\""},
                                          {"avgPrice", "\""}}};

void run(WindowModel& window, JobControl& jobs, const ServiceConfig& config, CookieStore& cookies,
         SessionTexts& session) {
  usage_ping(config, CounterId::area);
  ResultTable& table = window.table(page::kTable);
  table.delete_all_rows();
  std::lock_guard lock(jobs.lock_of(JobKind::area));
  const AdDates dates = ad_dates(window.selected_index(page::kPeriod));
  const long pause_ms = static_cast<long>(
      static_cast<double>(delay_milliseconds(window.selected_index(page::kDelay))) * config.pause_scale);
  const std::vector<std::string> keywords = split_lines(window.text(page::kKeywords));
  AdQuery query(cookies, session);
  RunProgress& progress = jobs.progress(JobKind::area);
  progress.set_total(keywords.size());
  for (const std::string& keyword : keywords) {
    if (jobs.stop_marker_raised() || jobs.exiting()) break;
    window.set_text(controls::shell::kStatusLabel, "正在透视---" + keyword + "省份信息");
    const std::string url = area_url(config, keyword, dates.start, dates.end);
    AdReply reply = query.ask(url, area_referer(keyword));
    while (reply.kind == AdReplyKind::risk_control && wait_out_ad_risk_control(window, jobs))
      reply = query.ask(url, area_referer(keyword));
    if (reply.kind == AdReplyKind::expired) {
      tell_ad_login_expired(window, true);
      break;
    }
    if (reply.kind == AdReplyKind::risk_control) break;  // the program is ending, or the stop marker rose
    for (const std::vector<std::string>& record : read_ad_records(reply.text, "area\":\"", kFields)) {
      std::vector<std::string> row(col::kKeyword + 1);
      row[col::kProvince] = record[0];
      row[col::kImpressions] = record[1];
      row[col::kClicks] = record[2];
      row[col::kClickRate] = one_decimal(hundredth(record[3])) + "%";
      row[col::kConversion] = one_decimal(hundredth(record[4])) + "%";
      row[col::kAveragePrice] = one_decimal(hundredth(record[5]));
      row[col::kKeyword] = keyword;
      auto locked = table.lock();
      row[col::kNumber] = std::to_string(locked.row_count() + 1);
      locked.append_row(row);
    }
    progress.step();
    jobs.sleep(pause_ms);
  }
  window.set_text(controls::shell::kStatusLabel, "数据处理完毕");
}

}  // namespace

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
  jobs.start_job(JobKind::area, window, [&window, &jobs, &config, &cookies, &session] {
    run(window, jobs, config, cookies, session);
  });
}

}  // namespace yanzhou
