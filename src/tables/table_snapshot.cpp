#include "tables/table_snapshot.h"

namespace yanzhou {

TableSnapshot take_snapshot(ResultTable& table) {
  auto locked = table.lock();
  TableSnapshot snapshot;
  for (int c = 0; c < locked.column_count(); ++c) {
    snapshot.titles.push_back(locked.column_title(c));
    snapshot.widths.push_back(locked.column_width(c));
  }
  snapshot.rows.reserve(locked.rows().size());
  for (const ResultTable::Row& row : locked.rows()) snapshot.rows.push_back(row.cells);
  return snapshot;
}

std::string export_text(const TableSnapshot& snapshot) {
  std::string text;
  for (const std::string& title : snapshot.titles) {
    text += title;
    text += '\t';
  }
  text += "\r\n";
  for (const PackedCells& row : snapshot.rows) {
    for (std::size_t c = 0; c < snapshot.titles.size(); ++c) {
      text += row.get(c);
      text += '\t';
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace yanzhou
