#pragma once
// A table's titles, widths and rows as they stand at one moment, for an export that writes them while the
// table goes on changing (a run adding rows, the seller sorting). The rows keep their packed form: a
// million-row snapshot costs what the table's own rows cost.

#include <string>
#include <vector>

#include "tables/packed_cells.h"
#include "tables/result_table.h"

namespace yanzhou {

struct TableSnapshot {
  std::vector<std::string> titles;
  std::vector<int> widths;  // in pixels, 0 for a hidden column
  std::vector<PackedCells> rows;
};

TableSnapshot take_snapshot(ResultTable& table);

// The tab-separated export text: the titles, then every row, all columns, each field followed by a tab
// and each line by CR LF. A tab, CR or LF inside a field becomes a space, so every row keeps its line and
// every field its column; a field a spreadsheet could take for a formula starts with an apostrophe.
std::string export_text(const TableSnapshot& snapshot);

}  // namespace yanzhou
