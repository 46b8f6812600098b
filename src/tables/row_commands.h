#pragma once
// The row commands of the tables' context menus, and range ticking. Each command takes the table's lock
// for its whole run, so rows a collector appends meanwhile wait until it is done.

#include <map>
#include <string>
#include <string_view>

#include "tables/result_table.h"

namespace yanzhou {

void tick_all(ResultTable& table);
void untick_all(ResultTable& table);
void invert_ticks(ResultTable& table);
// Column 1 of every ticked row, each followed by CR LF; a tab, CR or LF inside it becomes a space, so
// every row stays one line when pasted.
std::string ticked_rows_text(ResultTable& table);
// Column 1 of the selected row (on one line, as above) followed by CR LF, or "" when no row is selected.
std::string selected_row_text(ResultTable& table);
// How many rows are ticked.
std::size_t ticked_count(ResultTable& table);
// Selects the first row after the selected one (going round to the top) whose column 1 holds `text`,
// letter case ignored; returns its position, or -1 (the selection unchanged) when no row holds it.
int select_next_row_with(ResultTable& table, std::string_view text);
// Deletes the ticked rows in one pass; the others keep their order and numbers.
void delete_ticked(ResultTable& table);

// Ticking a range by two ticks of the user. Three arming flags (one shared by the market and area
// tables), and a first and second anchor per table. Runs on the window's thread only.
class RangeTicking {
 public:
  enum class Group { market_and_area, keyword_query, integration };

  void arm(Group group) { armed_[static_cast<int>(group)] = true; }
  bool armed(Group group) const { return armed_[static_cast<int>(group)]; }
  // Forgets every anchor (when the window is first activated).
  void reset_anchors() { first_anchor_.clear(); }
  // The user changed the check box of the row with identity `row` in `table` to `state`. The anchors are
  // rows, not places: when the first one is gone by the second tick, the range ticks nothing.
  void on_user_check(Group group, ResultTable& table, RowId row, int state);

 private:
  bool armed_[3] = {false, false, false};
  std::map<const ResultTable*, RowId> first_anchor_;  // absent: unset
};

}  // namespace yanzhou
