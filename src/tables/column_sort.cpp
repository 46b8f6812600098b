#include "tables/column_sort.h"

#include <cstdio>

#include "base/charset.h"
#include "base/numbers.h"
#include "base/parallel_pieces.h"
#include "base/text.h"
#include "tables/insertion_order.h"

namespace yanzhou {
namespace {

constexpr std::string_view kDown = "↓";
constexpr std::string_view kUp = "↑";

// The key text of a cell after the mapping: the first entry that starts with the text and ":" gives the
// rest of that entry with every "text:" removed.
std::string mapped(std::string key, const std::vector<std::string>& mapping) {
  if (mapping.empty()) return key;
  std::string prefix = key + ":";
  for (const std::string& entry : mapping) {
    if (!entry.starts_with(prefix)) continue;
    std::string result;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = entry.find(prefix, pos)) != std::string::npos; pos = hit + prefix.size())
      result.append(entry, pos, hit - pos);
    result.append(entry, pos);
    return result;
  }
  return key;
}

// GBK bytes of a text key; ASCII letters folded when case does not count (lead and trail bytes of
// double-byte characters stay as they are).
std::string text_key(std::string_view text, bool case_counts) {
  Result<std::string, CharsetFailure> converted = convert_charset(text, "UTF-8", kGbkCharset);
  std::string gbk = converted ? std::move(*converted) : std::string();
  if (case_counts) return gbk;
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    auto byte = static_cast<unsigned char>(gbk[i]);
    if (byte >= 0x81 && i + 1 < gbk.size()) {
      ++i;
    } else {
      gbk[i] = ascii_lower(gbk[i]);
    }
  }
  return gbk;
}

bool leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

double date_time_days(std::string_view text) {
  std::string s(trim_blanks(text));
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char sep1 = 0, sep2 = 0;
  int fields = std::sscanf(s.c_str(), "%d%c%d%c%d %d:%d:%d", &year, &sep1, &month, &sep2, &day, &hour,
                           &minute, &second);
  if (fields < 5 || sep1 != sep2 || (sep1 != '-' && sep1 != '/')) return 0;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > kDays[month - 1] + (month == 2 && leap(year) ? 1 : 0) || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59)
    return 0;
  // Days from 1899-12-30 (the spreadsheet epoch) by the civil-from-days count.
  auto days_from_civil = [](int y, int m, int d) {
    y -= m <= 2;
    int era = (y >= 0 ? y : y - 399) / 400;
    int yoe = y - era * 400;
    int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  };
  double days = days_from_civil(year, month, day) - days_from_civil(1899, 12, 30);
  return days + (hour * 3600 + minute * 60 + second) / 86400.0;
}

void sort_table(ResultTable& table, int column, const SortOptions& options) {
  const SortKind kind = options.kind;
  ResultTable::Locked locked = table.lock();
  std::vector<ResultTable::Row>& rows = locked.rows();
  const std::size_t n = rows.size();

  // The selection mark.
  std::int32_t mark = 0;
  if (int current = locked.current_row(); current >= 0 && static_cast<std::size_t>(current) < n) {
    if (rows[static_cast<std::size_t>(current)].row_value == 0)
      rows[static_cast<std::size_t>(current)].row_value = 1;
    mark = rows[static_cast<std::size_t>(current)].row_value;
  }

  // The keys, then the order.
  SortKeys keys;
  keys.kind = kind == SortKind::text         ? SortKeys::Kind::text
              : kind == SortKind::false_last ? SortKeys::Kind::false_last
                                             : SortKeys::Kind::number;
  // Rows lie anywhere in memory (they move on every sort): each is fetched a few rows ahead of its reading.
  // The keys are read side by side in pieces, each key written where its row's goes.
  constexpr std::size_t kAhead = 16;
  constexpr std::size_t kPiece = 16384;
  auto key_text = [&](std::size_t r) {
    std::string key = kind == SortKind::cell_image
                          ? std::to_string(locked.cell_image(static_cast<int>(r), column))
                          : std::string(trim_blanks(locked.cell_text(static_cast<int>(r), column)));
    return mapped(std::move(key), options.mapping);
  };
  auto read_keys = [&](auto&& key_of, auto& out) {
    out.resize(n);
    for_each_piece(n, kPiece, [&](std::size_t begin, std::size_t end) {
      for (std::size_t r = begin; r < end; ++r) {
        if (r + kAhead < end) __builtin_prefetch(rows[r + kAhead].cells.bytes());
        out[r] = key_of(r);
      }
    });
  };
  switch (kind) {
    case SortKind::number:
      if (options.mapping.empty()) {  // the usual case, read where it stands
        read_keys(
            [&](std::size_t r) {
              return read_number(trim_blanks(locked.cell_text(static_cast<int>(r), column)));
            },
            keys.numbers);
        break;
      }
      [[fallthrough]];
    case SortKind::cell_image:
      read_keys([&](std::size_t r) { return read_number(key_text(r)); }, keys.numbers);
      break;
    case SortKind::date_time:
      read_keys([&](std::size_t r) { return date_time_days(key_text(r)); }, keys.numbers);
      break;
    // One after another: a text key goes through the system's character conversion, and the bits of one
    // word are not written side by side.
    case SortKind::text:
      for (std::size_t r = 0; r < n; ++r) keys.texts.push_back(text_key(key_text(r), options.case_counts));
      break;
    case SortKind::false_last:
      for (std::size_t r = 0; r < n; ++r) keys.is_false.push_back(key_text(r) == "假");
      break;
  }
  std::vector<std::uint32_t> order = insertion_order(keys);
  if (!options.ascending) std::reverse(order.begin(), order.end());

  // Every row moves whole. A cell image of -1 does not overwrite the image the position had before.
  bool any_images = false;
  for (const ResultTable::Row& row : rows) any_images = any_images || row.images;
  std::vector<std::unique_ptr<std::vector<int>>> old_images;
  if (any_images) {
    for (const ResultTable::Row& row : rows) {
      old_images.push_back(row.images ? std::make_unique<std::vector<int>>(*row.images) : nullptr);
    }
  }
  std::vector<ResultTable::Row> sorted(n);
  for_each_piece(n, kPiece, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      if (k + kAhead < end) __builtin_prefetch(&rows[order[k + kAhead]]);
      sorted[k] = std::move(rows[order[k]]);
    }
  });
  rows = std::move(sorted);
  if (any_images) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!old_images[i]) continue;
      auto& images = rows[i].images;
      if (!images) images = std::make_unique<std::vector<int>>(old_images[i]->size(), -1);
      for (std::size_t j = 0; j < images->size() && j < old_images[i]->size(); ++j) {
        if ((*images)[j] == -1) (*images)[j] = (*old_images[i])[j];
      }
    }
  }
  locked.note(kRowsReshaped);

  // The selection follows its mark (the first row carrying it).
  if (mark != 0) {
    for (std::size_t i = 0; i < n; ++i) {
      if (rows[i].row_value == mark) {
        locked.select_row(static_cast<int>(i));
        break;
      }
    }
  }
}

void sort_by_header_click(ResultTable& table, int column, const std::string& base_title) {
  ResultTable::Locked locked = table.lock();  // the same lock again inside sort_table: it is recursive
  bool ascending = locked.column_title(column).find(kDown) != std::string::npos;
  SortOptions options;
  options.ascending = ascending;
  sort_table(table, column, options);
  locked.set_column_title(column, base_title + std::string(ascending ? kUp : kDown));
}

}  // namespace yanzhou
