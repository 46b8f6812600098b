#pragma once
// Writes each row's position (1, 2, 3, …) into its column 0, as the screenings do after deleting rows.

#include "base/parallel_pieces.h"
#include "tables/result_table.h"

namespace yanzhou {

inline void renumber_rows(ResultTable::Locked& locked) {
  std::vector<ResultTable::Row>& rows = locked.rows();
  for_each_piece(rows.size(), 16384, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) rows[i].cells.set(0, std::to_string(i + 1));
  });
  locked.note(kCellsChanged);
}

}  // namespace yanzhou
