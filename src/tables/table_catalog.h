#pragma once
// The seven result tables of the main window: their names, column sets and sortable columns.

#include <memory>
#include <string>
#include <vector>

#include "tables/result_table.h"

namespace yanzhou {

struct TableSpec {
  std::string name;
  std::vector<TableColumn> columns;  // initial titles and widths
  bool check_boxes = true;
  int first_sortable = -1;  // the columns a header click sorts; -1 when none
  int last_sortable = -1;
};

const std::vector<TableSpec>& table_specs();
const TableSpec* table_spec(const std::string& name);
std::unique_ptr<ResultTable> make_table(const TableSpec& spec);

}  // namespace yanzhou
