/*
 * Runs the area perspective: for each keyword on its page, it asks the platform's area report and
 * turns each record into a table row of province, impressions, clicks, rates and average price.
 * The rows are also kept in the keyword history. start_run hands run to JobControl as an area job,
 * and run walks the keywords through KeywordRun. When keywords are left unanswered, the end
 * message can start a retry through start_run with the same dates and pause, and the retry adds to
 * the existing rows. area_url and area_referer build the request the platform expects.
 */
#include "collectors/area_collector.h"

#include <array>
#include <optional>

#include "base/text.h"
#include "collectors/ad_query.h"
#include "collectors/keyword_run.h"
#include "collectors/run_history.h"
#include "jobs/controls/area_page.h"
#include "jobs/controls/shell.h"
#include "sessions/usage_ping.h"
#include "tables/columns/area.h"
#include "web/codecs.h"

namespace yanzhou {
namespace {

namespace page = controls::area;
namespace col = columns::area;

// The order is the index each record's value is read by below: 0 province, 1 impressions, 2
// clicks, 3 click rate, 4 conversion, 5 average price.
constexpr std::array<RecordField, 6> kFields{
    {{"area"}, {"impression"}, {"click"}, {"ctr"}, {"cvr"}, {"avgPrice"}}};

// A value × 0.01 cut to one decimal; a value the record lacks stays empty.
std::string one_decimal_hundredth(const std::optional<std::string>& value, const char* suffix) {
  // e.g. "1234" with "%" becomes "12.34" from hundredth, then "12.3%".
  return value ? one_decimal(hundredth(*value)) + suffix : "";
}

// Declared ahead because the retry callback in run starts a new run through it.
void start_run(WindowModel& window, JobControl& jobs, const ServiceConfig& config, CookieStore& cookies,
               SessionTexts& session, KeywordHistory* history, std::optional<PerspectiveQuery> retry);

void run(WindowModel& window, JobControl& jobs, const ServiceConfig& config, CookieStore& cookies,
         SessionTexts& session, KeywordHistory* history, std::optional<PerspectiveQuery> retry) {
  // Counted once per run, so each retry counts again.
  usage_ping(config, CounterId::area);
  ResultTable& table = window.table(page::kTable);
  if (!retry) table.delete_all_rows();  // a retry adds to the rows of the run it completes
  KeywordRun keyword_run(window, jobs, JobKind::area);
  // A retry reuses the query it was given, keeping the first run's dates and pause rather than
  // what the page shows now.
  PerspectiveQuery query = retry ? std::move(*retry)
                                 : read_perspective_query(window, page::kKeywords, page::kPeriod,
                                                          page::kDelay, config.pause_scale);
  AdQuery ask(cookies, session);
  RunHistory run_history(history, window, ad_history_run(HistorySource::area, query.dates, history, session));
  bool ended_told = false;  // the run ended at a report whose message the seller has read
  keyword_run.over(query.keywords, [&](std::size_t i) {
    const std::string& keyword = query.keywords[i];
    window.set_text(controls::shell::kStatusLabel, "正在透视---" + keyword + "省份信息");
    const std::string url = area_url(config, keyword, query.dates.start, query.dates.end);
    // No pause flags are passed, so a risk check is waited out through a message rather than the
    // pause gate.
    const std::optional<AdReply> reply =
        ask.ask_through_checks(url, area_referer(keyword), "area", kFields, window, jobs);
    if (report_ends_run(reply, window, jobs, query.keywords, i, keyword_run.unanswered())) {
      // A missing reply means the wait itself ended the run. With a reply, report_ends_run has
      // already told the seller, so the end message must not repeat it.
      ended_told = reply.has_value();
      return KeywordTurn::unfinished;
    }
    for (const RecordValues& record : reply->records) {
      // Sized by the keyword column's index plus one; every column set below must lie within it.
      std::vector<std::string> row(col::kKeyword + 1);
      row[col::kProvince] = record[0].value_or("");
      row[col::kImpressions] = record[1].value_or("");
      row[col::kClicks] = record[2].value_or("");
      row[col::kClickRate] = one_decimal_hundredth(record[3], "%");
      row[col::kConversion] = one_decimal_hundredth(record[4], "%");
      row[col::kAveragePrice] = one_decimal_hundredth(record[5], "");
      row[col::kKeyword] = keyword;
      // Kept in the history before the move below empties the row.
      run_history.keep(row);
      {
        // The table lock is held only for the append and released before the next record.
        auto locked = table.lock();
        locked.append_numbered_row(std::move(row));
      }
    }
    // Whether the report was usable goes with the keyword, so a broken report is not recorded as
    // answered.
    run_history.end_keyword(keyword, reply->kind != ReplyKind::broken);
    // Pauses between keywords for the scaled delay.
    jobs.sleep(query.pause_ms);
    return KeywordTurn::next;
  });
  keyword_run.tell_end(
      "数据处理完毕",
      [&window, &jobs, &config, &cookies, &session, history, query](std::vector<std::string> keywords) {
        PerspectiveQuery again = query;
        again.keywords = std::move(keywords);
        start_run(window, jobs, config, cookies, session, history, std::move(again));
      },
      ended_told);
}

void start_run(WindowModel& window, JobControl& jobs, const ServiceConfig& config, CookieStore& cookies,
               SessionTexts& session, KeywordHistory* history, std::optional<PerspectiveQuery> retry) {
  jobs.start_job(JobKind::area, window,
                 [&window, &jobs, &config, &cookies, &session, history, retry = std::move(retry)]() mutable {
                   run(window, jobs, config, cookies, session, history, std::move(retry));
                 });
}

}  // namespace

std::span<const RecordField> area_fields() {
  return kFields;
}

std::string area_url(const ServiceConfig& config, const std::string& keyword, const std::string& start_date,
                     const std::string& end_date) {
  // The keyword is percent-encoded once in the query; the dates go in as ad_dates gave them.
  return ad_report_url(config,
                       "/report/getAreaPerspective.htm?bidwordstr=" + url_encode(keyword, false, true) +
                           "&startDate=" + start_date + "&endDate=" + end_date);
}

std::string area_referer(const std::string& keyword) {
  // The keyword is encoded twice because it sits inside the referer's path, which is itself
  // percent-encoded (%2F, %3F, %26).
  return "&_referer=%2Ftools%2Finsight%2Fqueryresult%3Fkws%3D" +
         url_encode(url_encode(keyword, false, true), false, true) +
         "%26tab%3Dtabs-region%26start%3D%26end%3D";
}

void start_area_collector(WindowModel& window, JobControl& jobs, const ServiceConfig& config,
                          CookieStore& cookies, SessionTexts& session, KeywordHistory* history) {
  // The first run has no retry, so it reads its query from the page.
  start_run(window, jobs, config, cookies, session, history, std::nullopt);
}

}  // namespace yanzhou
