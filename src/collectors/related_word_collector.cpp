#include "collectors/related_word_collector.h"

#include <array>

#include "base/text.h"
#include "collectors/ad_query.h"
#include "collectors/ad_records.h"
#include "jobs/controls/derived_words_page.h"
#include "jobs/controls/shell.h"
#include "tables/columns/derived.h"
#include "web/codecs.h"

namespace yanzhou {
namespace {

namespace page = controls::derived;
namespace col = columns::derived;

constexpr std::array<AdField, 7> kFields{{{"word", "\","},
                                          {"impression", "\""},
                                          {"click", "\""},
                                          {"ctr", "\""},
                                          {"cvr", "\""},
                                          {"avgPrice", "\""},
                                          {"competition", "\""}}};

std::string without_marks(std::string word) {
  for (std::string_view mark : {std::string_view("<b>"), std::string_view("<\\/b>")}) {
    for (std::size_t at; (at = word.find(mark)) != std::string::npos;) word.erase(at, mark.size());
  }
  return word;
}

void run(WindowModel& window, JobControl& jobs, const ServiceConfig& config, CookieStore& cookies,
         SessionTexts& session) {
  std::lock_guard lock(jobs.lock_of(JobKind::related_word));
  const std::vector<std::string> bidwords = split_lines(window.text(page::kKeywords));
  const std::string day = ad_dates(window.selected_index(page::kPeriod)).start;
  AdQuery query(cookies, session);
  ResultTable& table = window.table(page::kTable);
  RunProgress& progress = jobs.progress(JobKind::related_word);
  progress.set_total(bidwords.size());
  for (const std::string& bidword : bidwords) {
    if (jobs.stop_marker_raised() || jobs.exiting()) break;
    AdReply reply = query.ask(related_word_url(config, bidword, day), kRelatedWordReferer);
    while (reply.kind == AdReplyKind::risk_control && wait_out_ad_risk_control(window, jobs))
      reply = query.ask(related_word_url(config, bidword, day), kRelatedWordReferer);
    if (reply.kind == AdReplyKind::expired) {
      tell_ad_login_expired(window, true);
      break;
    }
    if (reply.kind == AdReplyKind::risk_control) break;  // the program is ending, or the stop marker rose
    for (std::vector<std::string>& row : related_word_rows(reply.text)) {
      auto locked = table.lock();
      row[col::kNumber] = std::to_string(locked.row_count() + 1);
      locked.append_row(row);
    }
    progress.step();
  }
  window.set_text(controls::shell::kStatusLabel, "处理完毕");
}

}  // namespace

std::vector<std::vector<std::string>> related_word_rows(std::string_view reply) {
  std::vector<std::vector<std::string>> rows;
  for (std::vector<std::string>& record : read_ad_records(reply, "word\":\"", kFields)) {
    std::vector<std::string>& row = rows.emplace_back(col::kCompetition + 1);
    row[col::kKeyword] = without_marks(record[0]);
    row[col::kImpressions] = std::move(record[1]);
    row[col::kClicks] = hundredth(record[2]);
    row[col::kClickRate] = hundredth(record[3]);
    row[col::kConversion] = hundredth(record[4]);
    row[col::kAveragePrice] = std::move(record[5]);
    row[col::kCompetition] = std::move(record[6]);
  }
  return rows;
}

std::string related_word_url(const ServiceConfig& config, const std::string& bidword,
                             const std::string& day) {
  return ad_report_url(config, "/report/getRelatedBidwordList.htm?bidwordstr=" +
                                   url_encode(bidword, false, true) + "&theDate=" + day);
}

void start_related_word_collector(WindowModel& window, JobControl& jobs, const ServiceConfig& config,
                                  CookieStore& cookies, SessionTexts& session) {
  jobs.start_job(JobKind::related_word, window, [&window, &jobs, &config, &cookies, &session] {
    run(window, jobs, config, cookies, session);
  });
}

}  // namespace yanzhou
