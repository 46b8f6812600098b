/*
 * Runs the related-word job. start_run hands run to the job control. run takes its bid words and
 * day from the page, or from a retry, and asks for one report per bid word through AdQuery. The
 * derived rows go to the table and, through RunHistory, to the keyword history. Ending asks its
 * words again with the same day through start_run. related_word_rows maps each record's seven
 * fields onto the table's columns.
 */
#include "collectors/related_word_collector.h"

#include <array>
#include <optional>

#include "base/text.h"
#include "collectors/ad_query.h"
#include "collectors/keyword_run.h"
#include "collectors/run_history.h"
#include "jobs/controls/derived_words_page.h"
#include "jobs/controls/shell.h"
#include "tables/columns/derived.h"
#include "web/codecs.h"

namespace yanzhou {
namespace {

namespace page = controls::derived;
namespace col = columns::derived;

// "word" is also the marker passed to ask_through_checks. The order gives the record indexes 0 to
// 6 that related_word_rows reads.
constexpr std::array<RecordField, 7> kFields{
    {{"word"}, {"impression"}, {"click"}, {"ctr"}, {"cvr"}, {"avgPrice"}, {"competition"}}};

// Each search starts again from the front, so a mark formed by an earlier removal also goes. For
// example, "<<b>b>" becomes "<b>" and then "".
std::string without_marks(std::string word) {
  for (std::string_view mark : {std::string_view("<b>"), std::string_view("</b>")}) {
    for (std::size_t at; (at = word.find(mark)) != std::string::npos;) word.erase(at, mark.size());
  }
  return word;
}

// What a run asks: the bid words and the day, read from the page at its start (or kept for a retry).
struct RelatedWordQuery {
  std::vector<std::string> bidwords;
  std::string day;
};

void start_run(WindowModel& window, JobControl& jobs, const ServiceConfig& config, CookieStore& cookies,
               SessionTexts& session, KeywordHistory* history, std::optional<RelatedWordQuery> retry);

void run(WindowModel& window, JobControl& jobs, const ServiceConfig& config, CookieStore& cookies,
         SessionTexts& session, KeywordHistory* history, std::optional<RelatedWordQuery> retry) {
  KeywordRun keyword_run(window, jobs, JobKind::related_word);
  // Lines of the keyword box become bid words. From the selected period, only the start day is
  // used.
  RelatedWordQuery query = retry ? std::move(*retry)
                                 : RelatedWordQuery{split_lines(window.text(page::kKeywords)),
                                                    ad_dates(window.selected_index(page::kPeriod)).start};
  AdQuery ask(cookies, session);
  ResultTable& table = window.table(page::kTable);
  // The history run covers a single day, starting and ending on the query's day.
  RunHistory run_history(
      history, window, ad_history_run(HistorySource::related_word, {query.day, query.day}, history, session));
  bool ended_told = false;  // the run ended at a report whose message the seller has read
  keyword_run.over(query.bidwords, [&](std::size_t i) {
    const std::string url = related_word_url(config, query.bidwords[i], query.day);
    std::optional<AdReply> reply =
        ask.ask_through_checks(url, kRelatedWordReferer, "word", kFields, window, jobs);
    // reply is dereferenced below, so report_ends_run has to end the run when no reply came. In
    // that case ended_told stays false.
    if (report_ends_run(reply, window, jobs, query.bidwords, i, keyword_run.unanswered())) {
      ended_told = reply.has_value();
      return KeywordTurn::unfinished;
    }
    // keep copies the row before it is moved into the table. The table lock lasts only one row's
    // append.
    for (std::vector<std::string>& row : related_word_rows(reply->records)) {
      run_history.keep(row);
      auto locked = table.lock();
      locked.append_numbered_row(std::move(row));
    }
    // A broken reply counts as unanswered, so RunHistory skips it unless it added rows.
    run_history.end_keyword(query.bidwords[i], reply->kind != ReplyKind::broken);
    return KeywordTurn::next;
  });
  // The day is captured by value, so a retry asks for the words it is given on the original day.
  keyword_run.tell_end(
      "处理完毕",
      [&window, &jobs, &config, &cookies, &session, history,
       day = query.day](std::vector<std::string> words) {
        start_run(window, jobs, config, cookies, session, history, RelatedWordQuery{std::move(words), day});
      },
      ended_told);
}

void start_run(WindowModel& window, JobControl& jobs, const ServiceConfig& config, CookieStore& cookies,
               SessionTexts& session, KeywordHistory* history, std::optional<RelatedWordQuery> retry) {
  // retry is moved into a mutable lambda so that run can move it once more into its query.
  jobs.start_job(JobKind::related_word, window,
                 [&window, &jobs, &config, &cookies, &session, history, retry = std::move(retry)]() mutable {
                   run(window, jobs, config, cookies, session, history, std::move(retry));
                 });
}

}  // namespace

// Rows run up to the competition column. Clicks and the two rates go through hundredth_cell, and
// the other figures are kept as written.
std::vector<std::vector<std::string>> related_word_rows(const std::vector<RecordValues>& records) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(records.size());
  for (const RecordValues& record : records) {
    std::vector<std::string>& row = rows.emplace_back(col::kCompetition + 1);
    row[col::kKeyword] = without_marks(record[0].value_or(""));
    row[col::kImpressions] = record[1].value_or("");
    row[col::kClicks] = hundredth_cell(record[2]);
    row[col::kClickRate] = hundredth_cell(record[3]);
    row[col::kConversion] = hundredth_cell(record[4]);
    row[col::kAveragePrice] = record[5].value_or("");
    row[col::kCompetition] = record[6].value_or("");
  }
  return rows;
}

std::span<const RecordField> related_word_fields() {
  return kFields;
}

std::string related_word_url(const ServiceConfig& config, const std::string& bidword,
                             const std::string& day) {
  // Only the bid word is URL-encoded. The day text is appended as given.
  return ad_report_url(config, "/report/getRelatedBidwordList.htm?bidwordstr=" +
                                   url_encode(bidword, false, true) + "&theDate=" + day);
}

void start_related_word_collector(WindowModel& window, JobControl& jobs, const ServiceConfig& config,
                                  CookieStore& cookies, SessionTexts& session, KeywordHistory* history) {
  // The keyword box is not checked here. An empty list goes straight into the run.
  start_run(window, jobs, config, cookies, session, history, std::nullopt);
}

}  // namespace yanzhou
