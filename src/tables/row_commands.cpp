/*
 * Commands over a whole result table, each run under one lock. They set, clear or flip every
 * check, copy the keyword column of ticked or selected rows as CRLF-ended lines, and count ticked
 * rows. They also search the keywords with wraparound and delete ticked rows. RangeTicking ticks
 * the rows between two ticks the user makes.
 */
#include "tables/row_commands.h"

#include <algorithm>

#include "base/text.h"
#include "tables/export_cells.h"

namespace yanzhou {
namespace {

template <class Change>
void set_all_checks(ResultTable& table, Change change) {
  // Goes through rows(), which marks the id index for rebuild even though only checks change; the
  // single note covers every row.
  auto locked = table.lock();
  for (ResultTable::Row& row : locked.rows()) row.check = change(row.check);
  locked.note(kCellsChanged);
}

}  // namespace

void tick_all(ResultTable& table) {
  set_all_checks(table, [](std::int8_t) { return std::int8_t{1}; });
}

void untick_all(ResultTable& table) {
  set_all_checks(table, [](std::int8_t) { return std::int8_t{0}; });
}

void invert_ticks(ResultTable& table) {
  set_all_checks(table, [](std::int8_t check) { return std::int8_t(check == 0 ? 1 : 0); });
}

// Column 1 of every table with check boxes holds the row's keyword (or province).
constexpr int kKeywordColumn = 1;

std::string ticked_rows_text(ResultTable& table) {
  auto locked = table.lock();
  std::string text;
  for (const ResultTable::Row& row : locked.rows()) {
    // Only a check of exactly 1 counts as ticked.
    if (row.check != 1) continue;
    append_one_line(text, row.cells.get(kKeywordColumn));
    text += "\r\n";
  }
  return text;
}

std::string selected_row_text(ResultTable& table) {
  auto locked = table.lock();
  const int row = locked.current_row();
  if (row < 0 || row >= locked.row_count()) return {};
  std::string text;
  append_one_line(text, locked.rows()[static_cast<std::size_t>(row)].cells.get(kKeywordColumn));
  return text + "\r\n";
}

std::size_t ticked_count(ResultTable& table) {
  auto locked = table.lock();
  return static_cast<std::size_t>(std::count_if(locked.rows().begin(), locked.rows().end(),
                                                [](const ResultTable::Row& row) { return row.check == 1; }));
}

int select_next_row_with(ResultTable& table, std::string_view text) {
  auto locked = table.lock();
  const int count = locked.row_count();
  // A current row of -1 starts the search at row 0.
  const int after = std::max(locked.current_row(), -1);
  for (int step = 1; step <= count; ++step) {
    // The search starts after the current row and wraps, so the last step reaches the current row
    // itself: with 5 rows and row 3 current, rows 4, 0, 1, 2, 3 are tried. An empty table tries
    // none, so the modulo never sees 0.
    const int row = (after + step) % count;
    if (find_text(locked.rows()[static_cast<std::size_t>(row)].cells.get(kKeywordColumn), text, 0, true) !=
        std::string_view::npos) {
      locked.select_row(row);
      return row;
    }
  }
  return -1;
}

void delete_ticked(ResultTable& table) {
  auto locked = table.lock();
  locked.remove_rows_if([](const ResultTable::Row& row, std::size_t) { return row.check == 1; });
}

void RangeTicking::on_user_check(Group group, ResultTable& table, RowId row_id, int state) {
  // Each group is armed on its own, and only a tick (state 1) counts while armed. The first tick
  // is kept per table by row id, so rows moving before the second tick do not lose it.
  bool& armed = armed_[static_cast<int>(group)];
  if (!armed || state != 1) return;
  auto anchor = first_anchor_.find(&table);
  if (anchor == first_anchor_.end()) {
    first_anchor_[&table] = row_id;
    return;
  }
  // From the first anchor down to the second, both included, where they stand now; a second tick above
  // the first ticks only the first anchor's row.
  {
    auto locked = table.lock();
    int first = locked.row_of(anchor->second), row = locked.row_of(row_id);
    // If either anchor's row is gone, nothing is ticked, yet the arming and the anchor are still
    // dropped below.
    for (int x = first; first >= 0 && row >= 0 && x < locked.row_count(); ++x) {
      locked.set_check_state(x, 1);
      if (x >= row) break;
    }
  }
  // Disarmed after the second tick whatever it ticked, and the anchor forgotten for this table.
  armed = false;
  first_anchor_.erase(anchor);
}

}  // namespace yanzhou
