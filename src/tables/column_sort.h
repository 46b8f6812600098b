#pragma once
// Sorting a result table by one column: the keys are collected row by row into an order built by insertion
// with bisection, then every row moves with its cells, check state, row value and cell images, and the
// selected row stays selected.

#include <string>
#include <vector>

#include "tables/result_table.h"

namespace yanzhou {

enum class SortKind { number = 0, text = 1, date_time = 2, false_last = 3, cell_image = 4 };

struct SortOptions {
  std::vector<std::string> mapping;  // "cell text:other key" entries
  SortKind kind = SortKind::number;
  bool case_counts = true;  // text keys only
  bool ascending = true;
};

void sort_table(ResultTable& table, int column, const SortOptions& options = {});

// A click on the title of a sortable column: largest first unless the title shows "↓", then the title
// becomes `base_title` with the arrow of the direction just used.
void sort_by_header_click(ResultTable& table, int column, const std::string& base_title);

// A date and time text as a count of days since 1899-12-30 ("2018-1-4", "2018/01/04 13:30:05"); 0 for
// a text that is no date.
double date_time_days(std::string_view text);

}  // namespace yanzhou
