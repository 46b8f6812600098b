#include "screening/derived_words.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/text.h"
#include "jobs/controls/derived_words_page.h"
#include "jobs/controls/shell.h"
#include "jobs/job_control.h"
#include "jobs/window_model.h"
#include "screening/keyword_index.h"
#include "screening/word_matcher.h"
#include "tables/columns/derived.h"
#include "tables/sliced_pass.h"

namespace yanzhou {

std::vector<bool> dedupe_removals(const std::vector<std::string>& keywords) {
  const std::vector<std::string_view> views(keywords.begin(), keywords.end());
  return dedupe_removals(views);
}

std::vector<bool> dedupe_removals(std::span<const std::string_view> keywords) {
  const std::size_t n = keywords.size();
  std::vector<bool> removed(n, false);
  if (n == 0) return removed;
  KeywordIndex index(keywords);
  // Every keyword's first container, a keyword with a line break among the containers too: what is part
  // of it is in the seen-words text all the same.
  index.mark_all_rows();
  if (index.all_indexed()) {  // every answer is the index's
    const std::vector<std::uint8_t> kept = index.rows_held_by_no_earlier_row();
    for (std::size_t j = 1; j < n; ++j) removed[j] = keywords[j].empty() || !kept[j];  // the first row stays
    return removed;
  }
  std::string seen;  // the literal text: some keyword holds CR or LF
  for (std::size_t j = 0; j < n; ++j) {
    const std::string_view keyword = keywords[j];
    if (j == 0) {
      removed[j] = false;  // the seen-words text starts empty: the first row stays
    } else if (keyword.empty()) {
      removed[j] = true;             // the empty text is in any non-empty text
    } else if (!index.indexed(j)) {  // a line break
      removed[j] = seen.find(keyword) != std::string::npos;
    } else {
      removed[j] = index.contained_earlier(j);
    }
    if (!removed[j]) {
      seen += keyword;
      seen += "\r\n";
    }
  }
  return removed;
}

DedupeResult dedupe_derived_words(ResultTable& table) {
  // The keywords as they stand now, read a slice at a time; the removals are worked out with the table
  // free, and the rows they name removed by identity.
  const ColumnTexts keywords = read_column(table, columns::derived::kKeyword);
  std::vector<std::string_view> views(keywords.ids.size());
  for (std::size_t i = 0; i < views.size(); ++i) views[i] = keywords.text(i);
  const std::vector<bool> removed = dedupe_removals(views);
  std::vector<RowId> gone;
  for (std::size_t i = 0; i < removed.size(); ++i)
    if (removed[i]) gone.push_back(keywords.ids[i]);
  DedupeResult result;
  result.removed = static_cast<int>(remove_rows_by_id(table, gone));
  renumber_rows(table);
  result.rows = table.row_count();
  return result;
}

std::size_t screen_derived_words(
    ResultTable& table, const std::function<std::optional<std::vector<std::string>>()>& changed_words) {
  std::unique_ptr<WordMatcher> matcher;
  const std::vector<RowId> gone = select_rows(table, [&](const ResultTable::Row& row) {
    if (std::optional<std::vector<std::string>> words = changed_words(); words || !matcher) {
      matcher = std::make_unique<WordMatcher>(
          words ? *words : std::vector<std::string>{});  // for the rows from here on
    }
    return matcher->contains_any(row.cells.get(columns::derived::kKeyword));
  });
  const std::size_t removed = remove_rows_by_id(table, gone);
  renumber_rows(table);
  return removed;
}

void start_derived_dedupe(WindowModel& window, JobControl& jobs) {
  if (jobs.running(JobKind::related_word)) {
    window.show_message("衍生词正在获取中，请等获取结束后再去重");
    return;
  }
  jobs.start_job(JobKind::derived_dedupe, window, [&window] {
    // The status line shows the count after the last row.
    DedupeResult result = dedupe_derived_words(window.table(controls::derived::kTable));
    if (result.rows + result.removed > 0)
      window.set_text(controls::shell::kStatusLabel,
                      "提示:共" + std::to_string(result.rows) + "/去除" + std::to_string(result.removed));
  });
}

void start_derived_screening(WindowModel& window, JobControl& jobs) {
  if (jobs.running(JobKind::related_word)) {
    window.show_message("衍生词正在获取中，请等获取结束后再筛选");
    return;
  }
  jobs.start([&window, &jobs] {
    {
      std::lock_guard lock(jobs.lock_of(JobKind::derived_screening));
      bool first = true;
      std::uint64_t generation = 0;
      screen_derived_words(window.table(controls::derived::kTable),
                           [&]() -> std::optional<std::vector<std::string>> {
                             // The list is read again only when the box was edited since the last read.
                             std::uint64_t now = window.text_generation(controls::derived::kWordList);
                             if (!first && now == generation) return std::nullopt;
                             first = false;
                             generation = now;
                             return split_lines(window.text(controls::derived::kWordList));
                           });
    }
    window.set_text(controls::shell::kStatusLabel, "筛选完毕");
  });
}

}  // namespace yanzhou
