/*
 * Copies a table under one lock into a snapshot, and turns a snapshot into the tab-separated
 * export text.
 */
#include "tables/table_snapshot.h"

#include "tables/export_cells.h"

namespace yanzhou {

TableSnapshot take_snapshot(ResultTable& table) {
  auto locked = table.lock();
  TableSnapshot snapshot;
  for (int c = 0; c < locked.column_count(); ++c) {
    snapshot.titles.push_back(locked.column_title(c));
    snapshot.widths.push_back(locked.column_width(c));
  }
  snapshot.rows.reserve(locked.rows().size());
  // Each row's packed cells are copied while the lock is held, so the snapshot shows the table at
  // one moment.
  for (const ResultTable::Row& row : locked.rows()) snapshot.rows.push_back(row.cells);
  return snapshot;
}

namespace {

void append_field(std::string& text, std::string_view field) {
  if (reads_as_formula(field)) text += kFormulaGuard;
  append_one_line(text, field);
  // The tab follows every field, the last one too, so each line ends in a tab before its CR LF.
  text += '\t';
}

}  // namespace

std::string export_text(const TableSnapshot& snapshot) {
  std::string text;
  for (const std::string& title : snapshot.titles) append_field(text, title);
  text += "\r\n";
  for (const PackedCells& row : snapshot.rows) {
    for (std::size_t c = 0; c < snapshot.titles.size(); ++c) append_field(text, row.get(c));
    text += "\r\n";
  }
  return text;
}

}  // namespace yanzhou
