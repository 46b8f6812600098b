#include "screening/derived_words.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/text.h"
#include "base/utf8.h"
#include "jobs/controls/derived_words_page.h"
#include "jobs/controls/shell.h"
#include "jobs/job_control.h"
#include "jobs/window_model.h"
#include "screening/renumber.h"
#include "screening/word_matcher.h"
#include "tables/columns/derived.h"

namespace yanzhou {
namespace {

constexpr std::uint64_t kHashBase = 0x100000001B3ULL;

// Appends the code points of a text (an invalid byte stands for itself, above the Unicode range).
void append_code_points(std::string_view text, std::vector<std::uint32_t>& points) {
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t n = utf8_sequence_length(text, pos);
    if (n == 0) {
      points.push_back(0x110000u + static_cast<unsigned char>(text[pos]));
      ++pos;
      continue;
    }
    auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(text[pos + i]));
    };
    std::uint32_t cp = n == 1   ? byte(0)
                       : n == 2 ? ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F)
                       : n == 3 ? ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F)
                                : ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) |
                                      ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    points.push_back(cp);
    pos += n;
  }
}

}  // namespace

std::vector<bool> dedupe_removals(const std::vector<std::string>& keywords) {
  const std::size_t n = keywords.size();
  std::vector<bool> removed(n, false);
  if (n == 0) return removed;

  // The keywords as code points, all in one array.
  std::vector<std::uint32_t> points;
  std::vector<std::size_t> start(n + 1, 0);
  bool any_line_break = false;
  for (std::size_t i = 0; i < n; ++i) {
    append_code_points(keywords[i], points);
    start[i + 1] = points.size();
    any_line_break = any_line_break || keywords[i].find_first_of("\r\n") != std::string::npos;
  }
  auto length_of = [&](std::size_t i) { return start[i + 1] - start[i]; };

  // Every distinct keyword without CR or LF, by hash, with the first row whose keyword contains it; a
  // small bit filter in front turns away most substrings that are no keyword at all.
  struct Slot {
    std::uint64_t hash = 0;  // 0: empty
    std::uint32_t row = 0;
    std::uint32_t first_container = UINT32_MAX;
  };
  std::size_t capacity = 16;
  while (capacity < 2 * n) capacity *= 2;
  std::vector<Slot> slots(capacity);
  // Two bits in one word per keyword, 16 bits per keyword in all: one memory access per test.
  std::vector<std::uint64_t> filter(std::max<std::size_t>(capacity / 4, 64), 0);
  const std::uint64_t filter_words = filter.size() - 1;  // a power of two, less one
  auto filter_bits = [](std::uint64_t hash) {
    return (std::uint64_t{1} << (hash & 63)) | (std::uint64_t{1} << ((hash >> 6) & 63));
  };
  std::vector<bool> length_used;
  auto hash_span = [&](const std::uint32_t* text, std::size_t length) {
    std::uint64_t h = 0;
    for (std::size_t k = 0; k < length; ++k) h = h * kHashBase + text[k] + 1;
    return h | 1;  // never 0
  };
  auto same = [&](const Slot& slot, const std::uint32_t* text, std::size_t length) {
    return length_of(slot.row) == length && std::equal(text, text + length, points.data() + start[slot.row]);
  };
  auto find = [&](std::uint64_t hash, const std::uint32_t* text, std::size_t length) -> Slot* {
    std::uint64_t bits = filter_bits(hash);
    if ((filter[(hash >> 40) & filter_words] & bits) != bits) return nullptr;
    for (std::size_t at = (hash >> 7) & (capacity - 1);; at = (at + 1) & (capacity - 1)) {
      Slot& slot = slots[at];
      if (slot.hash == 0) return nullptr;
      if (slot.hash == hash && same(slot, text, length)) return &slot;
    }
  };
  std::vector<std::uint64_t> own_hash(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t* text = points.data() + start[i];
    own_hash[i] = hash_span(text, length_of(i));
    if (keywords[i].find_first_of("\r\n") != std::string::npos) continue;  // found in the text itself
    std::uint64_t hash = own_hash[i];
    filter[(hash >> 40) & filter_words] |= filter_bits(hash);
    for (std::size_t at = (hash >> 7) & (capacity - 1);; at = (at + 1) & (capacity - 1)) {
      Slot& slot = slots[at];
      if (slot.hash == 0) {
        slot = Slot{hash, static_cast<std::uint32_t>(i)};
        break;
      }
      if (slot.hash == hash && same(slot, text, length_of(i))) break;  // a repeat: the first row holds it
    }
    if (length_used.size() <= length_of(i)) length_used.resize(length_of(i) + 1, false);
    length_used[length_of(i)] = true;
  }

  std::string seen;  // the literal text, kept only when some keyword holds CR or LF
  for (std::size_t j = 0; j < n; ++j) {
    const std::string& keyword = keywords[j];
    bool has_line_break = keyword.find_first_of("\r\n") != std::string::npos;
    const std::uint32_t* text = points.data() + start[j];
    const std::size_t length = length_of(j);
    if (j == 0) {
      removed[j] = false;  // the seen-words text starts empty: the first row stays
    } else if (keyword.empty()) {
      removed[j] = true;  // the empty text is in any non-empty text
    } else if (has_line_break) {
      removed[j] = seen.find(keyword) != std::string::npos;
    } else {
      Slot* slot = find(own_hash[j], text, length);
      removed[j] = slot && slot->first_container < j;
    }
    if (!removed[j] && any_line_break) {
      seen += keyword;
      seen += "\r\n";
    }
    // Every keyword that is part of this one now has a container at row j at the latest (a keyword with
    // a line break too: what is part of it is in the seen-words text all the same).
    const std::size_t longest = std::min(length, length_used.empty() ? 0 : length_used.size() - 1);
    for (std::size_t from = 0; from < length; ++from) {
      std::uint64_t h = 0;
      for (std::size_t size = 1; size <= longest && from + size <= length; ++size) {
        h = h * kHashBase + text[from + size - 1] + 1;
        if (!length_used[size]) continue;
        Slot* slot = find(h | 1, text + from, size);
        if (slot && slot->first_container == UINT32_MAX)
          slot->first_container = static_cast<std::uint32_t>(j);
      }
    }
  }
  return removed;
}

std::vector<bool> literal_dedupe_removals(const std::vector<std::string>& keywords) {
  std::vector<bool> removed(keywords.size(), false);
  std::string seen;
  for (std::size_t j = 0; j < keywords.size(); ++j) {
    if (j > 0 && seen.find(keywords[j]) != std::string::npos) {
      removed[j] = true;
    } else {
      seen += keywords[j];
      seen += "\r\n";
    }
  }
  return removed;
}

DedupeResult dedupe_derived_words(ResultTable& table) {
  auto locked = table.lock();
  std::vector<std::string> keywords;
  keywords.reserve(locked.rows().size());
  for (const ResultTable::Row& row : locked.rows())
    keywords.emplace_back(row.cells.get(columns::derived::kKeyword));
  std::vector<bool> removed = dedupe_removals(keywords);
  DedupeResult result;
  result.removed = static_cast<int>(
      locked.remove_rows_if([&](const ResultTable::Row&, std::size_t index) { return removed[index]; }));
  result.rows = locked.row_count();
  renumber_rows(locked);
  return result;
}

std::size_t screen_derived_words(
    ResultTable& table, const std::function<std::optional<std::vector<std::string>>()>& changed_words) {
  auto locked = table.lock();
  std::unique_ptr<WordMatcher> matcher;
  std::size_t removed = locked.remove_rows_if([&](const ResultTable::Row& row, std::size_t) {
    if (std::optional<std::vector<std::string>> words = changed_words(); words || !matcher) {
      matcher = std::make_unique<WordMatcher>(
          words ? *words : std::vector<std::string>{});  // for the rows from here on
    }
    return matcher->contains_any(row.cells.get(columns::derived::kKeyword));
  });
  renumber_rows(locked);
  return removed;
}

void start_derived_dedupe(WindowModel& window, JobControl& jobs) {
  if (jobs.running(JobKind::related_word)) {
    window.show_message("衍生词正在获取中，请等获取结束后再去重");
    return;
  }
  jobs.start_job(JobKind::derived_dedupe, window, [&window] {
    // The whole table in one locked pass (a second or so for a million rows); the status line then shows
    // the count after the last row. No window call is made while the table is locked.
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
