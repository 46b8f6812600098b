/*
 * Runs long passes over a table through for_each_slice, which takes the lock anew for each slice
 * and lets it go between slices. select_rows, read_column and renumber_rows give it a visit that
 * handles the rows of one slice, and a restart that drops what an abandoned start gathered.
 * append_in_slices only splits its appends into slices, and remove_rows_by_id does all its work
 * under a single lock.
 */
#include "tables/sliced_pass.h"

#include <algorithm>

namespace yanzhou {
namespace {

// Starts after which a pass goes through all rows under one lock: rows reordered again and again must
// not keep it from ending.
constexpr int kStartsInSlices = 3;

}  // namespace

void for_each_slice(ResultTable& table, const std::function<void()>& restart,
                    const std::function<void(ResultTable::Locked&, std::size_t, std::size_t)>& visit) {
  // Starts 0 to 2 go in slices; start 3 reads every row under one lock, so no change between
  // slices can keep it from reaching the end.
  for (int start = 0;; ++start) {
    if (start > 0) restart();
    const bool in_slices = start < kStartsInSlices;
    std::uint64_t reshapes = 0;
    for (std::size_t begin = 0;;) {
      auto locked = table.lock_after_waiters();
      // The reshape count is taken at the first slice of each start; a later slice that sees it
      // changed breaks out to start again from row 0. `locked` ends with each iteration, so the
      // lock is let go between slices and on that break as well.
      if (begin == 0) {
        reshapes = locked.reshapes();
      } else if (locked.reshapes() != reshapes) {
        break;  // the positions read so far no longer hold
      }
      // Read anew under each lock, so appended rows are reached: with 20000 rows the slices are
      // [0, 8192), [8192, 16384) and, if 100 rows came in meanwhile, [16384, 20100). An empty
      // table is never visited.
      const std::size_t count = static_cast<std::size_t>(locked.row_count());
      const std::size_t end = in_slices ? std::min(count, begin + kSliceRows) : count;
      if (begin < end) visit(locked, begin, end);
      if (end == count) return;
      begin = end;
    }
  }
}

std::vector<RowId> select_rows(ResultTable& table,
                               const std::function<bool(const ResultTable::Row&)>& select) {
  std::vector<RowId> selected;
  for_each_slice(
      table, [&] { selected.clear(); },
      [&](ResultTable::Locked& locked, std::size_t begin, std::size_t end) {
        const std::vector<ResultTable::Row>& rows = locked.all_rows();
        for (std::size_t i = begin; i < end; ++i)
          if (select(rows[i])) selected.push_back(rows[i].id);
      });
  return selected;
}

ColumnTexts read_column(ResultTable& table, int column) {
  ColumnTexts texts;
  for_each_slice(
      table, [&] { texts = {}; },
      [&](ResultTable::Locked& locked, std::size_t begin, std::size_t end) {
        const std::vector<ResultTable::Row>& rows = locked.all_rows();
        for (std::size_t i = begin; i < end; ++i) {
          texts.ids.push_back(rows[i].id);
          texts.bytes += rows[i].cells.get(static_cast<std::size_t>(column));
          texts.ends.push_back(texts.bytes.size());
        }
      });
  return texts;
}

void append_in_slices(ResultTable& table, std::vector<PackedCells>&& rows) {
  const std::span<PackedCells> all(rows);
  for (std::size_t begin = 0; begin < all.size(); begin += kSliceRows) {
    auto locked = table.lock_after_waiters();
    locked.append_rows(all.subspan(begin, std::min(kSliceRows, all.size() - begin)));
  }
  std::vector<PackedCells>().swap(rows);
}

std::size_t remove_rows_by_id(ResultTable& table, std::span<const RowId> ids) {
  if (ids.empty()) return 0;
  const auto [lowest, highest] = std::minmax_element(ids.begin(), ids.end());
  const RowId first = *lowest;
  // One flag per identity from the lowest to the highest: ids {7, 9} give three flags, set at 0
  // and 2. A duplicate id sets the same flag again.
  std::vector<bool> removed(static_cast<std::size_t>(*highest - first) + 1, false);
  for (RowId id : ids) removed[static_cast<std::size_t>(id - first)] = true;
  auto locked = table.lock();
  return locked.remove_rows_if([&](const ResultTable::Row& row, std::size_t) {
    return row.id >= first && row.id - first < removed.size() &&
           removed[static_cast<std::size_t>(row.id - first)];
  });
}

void renumber_rows(ResultTable& table) {
  for_each_slice(
      table, [] {},
      [](ResultTable::Locked& locked, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
          locked.set_cell_text(static_cast<int>(i), 0, std::to_string(i + 1));
      });
}

}  // namespace yanzhou
