#pragma once
// Long passes over a whole table that hold its lock a slice of rows at a time, so the window, which reads
// the table to draw it, never waits on one for long. Between two slices others may change the table: a
// pass that must see the rows as they stood at one moment reads them again from the start when rows were
// removed or reordered meanwhile (rows appended behind are simply reached), and after a few such starts
// makes the whole pass under one lock. Rows are kept by identity from one slice to the next.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tables/result_table.h"

namespace yanzhou {

// Rows per slice: a few milliseconds of the heaviest per-row work.
inline constexpr std::size_t kSliceRows = 8192;

// The identities of the rows for which `select(row)` holds, in the rows' order.
std::vector<RowId> select_rows(ResultTable& table,
                               const std::function<bool(const ResultTable::Row&)>& select);

// Every row's identity and the text of one column, in the rows' order.
struct ColumnTexts {
  std::vector<RowId> ids;
  std::string bytes;              // the texts one after another
  std::vector<std::size_t> ends;  // where each row's text ends in `bytes`
  std::string_view text(std::size_t row) const {
    const std::size_t begin = row == 0 ? 0 : ends[row - 1];
    return std::string_view(bytes).substr(begin, ends[row] - begin);
  }
};
ColumnTexts read_column(ResultTable& table, int column);

// Appends rows made elsewhere behind the table's, a slice under each lock; `rows` is left empty.
void append_in_slices(ResultTable& table, std::vector<PackedCells>&& rows);

// Removes the rows with these identities that are still there, in one locked pass over the rows (a
// removal costs a move); returns how many went.
std::size_t remove_rows_by_id(ResultTable& table, std::span<const RowId> ids);

// Writes each row's position (1, 2, 3, …) into its column 0, as the screenings do after deleting rows.
void renumber_rows(ResultTable& table);

// Calls `visit(locked, begin, end)` for consecutive slices of the rows, each under the lock; starts again
// at row 0 (after `restart()`) when rows were removed or reordered between two slices, and after a few
// starts goes through all rows under one lock.
void for_each_slice(
    ResultTable& table, const std::function<void()>& restart,
    const std::function<void(ResultTable::Locked&, std::size_t begin, std::size_t end)>& visit);

}  // namespace yanzhou
