#pragma once
// The seven result tables of the main window: their names, column sets and sortable columns.

#include <memory>
#include <string>
#include <vector>

#include "tables/result_table.h"

namespace yanzhou {

struct TableLayout {
  std::string name;
  std::vector<TableColumn> columns;  // initial titles and widths
  bool check_boxes = true;
  int first_sortable = -1;  // the columns a header click sorts; -1 when none
  int last_sortable = -1;
};

const std::vector<TableLayout>& table_layouts();
const TableLayout* table_layout(const std::string& name);
std::unique_ptr<ResultTable> make_table(const TableLayout& layout);

}  // namespace yanzhou
