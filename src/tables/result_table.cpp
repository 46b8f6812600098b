/*
 * Implements the table's operations as runs under a Locked. Its constructor takes the recursive
 * mutex, and its methods gather change bits as they go. Its destructor counts a reshape, unlocks,
 * frees the rows deleted in the run and only then calls the observer. A thread-local count of held
 * locks lets lock_after_waiters skip waiting when the thread already holds a table lock, and an
 * atomic count of blocked threads tells it when waiters are gone. Rows get increasing ids at
 * append; the index from id to row is kept up by appends and rebuilt lazily by row_of after rows
 * move.
 */
#include "tables/result_table.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

namespace yanzhou {

ResultTable::ResultTable(std::string name, std::vector<TableColumn> columns, bool has_check_boxes)
    : name_(std::move(name)), has_check_boxes_(has_check_boxes), columns_(std::move(columns)) {}

void ResultTable::set_observer(Observer observer) {
  std::lock_guard lock(observer_mutex_);
  observer_ = std::move(observer);
}

void ResultTable::notify(unsigned changes) {
  if (!changes) return;
  // The observer is copied under its own mutex and called outside it, so the call may set a new
  // observer without deadlocking on observer_mutex_.
  Observer observer;
  {
    std::lock_guard lock(observer_mutex_);
    observer = observer_;
  }
  if (observer) observer(changes);
}

void ResultTable::set_current_row_from_view(int row) {
  // Taken directly, not through Locked, so no change bits are gathered and the observer is not
  // called; an index outside the rows clears the current row.
  std::lock_guard lock(mutex_);
  current_row_ = row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1;
}

namespace {
// Counts the Locked objects alive on this thread, over all tables; nested locks of one table each
// count.
thread_local int locks_held = 0;
}  // namespace

int table_locks_held_by_this_thread() {
  return locks_held;
}

ResultTable::Locked::Locked(ResultTable& table) : table_(&table), lock_(table.mutex_, std::defer_lock) {
  // Only a thread that cannot take the lock at once counts itself in waiting_, and only while it
  // blocks.
  if (!lock_.try_lock()) {
    table.waiting_.fetch_add(1, std::memory_order_relaxed);
    lock_.lock();
    table.waiting_.fetch_sub(1, std::memory_order_relaxed);
  }
  ++locks_held;
}

ResultTable::Locked ResultTable::lock_after_waiters() {
  // The lock is not handed on by itself: a thread taking it again at once would keep a waiter out.
  // Each waiter holds it a moment; this one gives up after a few milliseconds all the same.
  if (locks_held == 0) {
    // Skipped when this thread already holds a table lock: if that lock is this table's, no waiter
    // could get in while it yields.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
    while (waiting_.load(std::memory_order_relaxed) > 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::yield();
  }
  return lock();
}

ResultTable::Locked::~Locked() {
  if (!lock_.owns_lock()) return;  // moved from
  --locks_held;
  unsigned changes = changes_;
  // Counted before the unlock, so any run that locks the table afterwards sees this run in
  // reshapes().
  if (changes & kRowsReshaped) ++table_->reshapes_;
  ResultTable* table = table_;
  lock_.unlock();
  // The deleted rows are freed only after the unlock, so other threads do not wait while their
  // memory is returned.
  released_.clear();
  table->notify(changes);
}

int ResultTable::Locked::append_row(std::string_view first_cell) {
  return append_row(std::vector<std::string>{std::string(first_cell)});
}

int ResultTable::Locked::append_row(const std::vector<std::string>& cells) {
  return append_packed(PackedCells(cells));
}

int ResultTable::Locked::append_row(std::span<const std::string_view> cells) {
  return append_packed(PackedCells(cells));
}

int ResultTable::Locked::append_numbered_row(std::vector<std::string> cells) {
  // A row with no cells gets one so that cell 0 can hold the number: with 3 rows, the new row's
  // cell 0 is "4".
  if (cells.empty()) cells.emplace_back();
  cells[0] = std::to_string(row_count() + 1);
  return append_row(cells);
}

void ResultTable::Locked::reserve_rows(std::size_t count) {
  try {
    table_->rows_.reserve(count);
    // positions_ is grown only while it is in use; when it is invalid, row_of sizes it afresh.
    if (table_->positions_valid_) table_->positions_.reserve(count);
  } catch (const std::bad_alloc&) {  // only room made ahead: the rows still come as they are appended
  }
}

void ResultTable::Locked::append_rows(std::span<PackedCells> cells) {
  std::vector<Row>& rows = table_->rows_;
  // With 1000 rows in a capacity of 1000 and a batch of 10, room is made for 1500, not 1010.
  if (rows.capacity() - rows.size() < cells.size())  // grown by half at least: batch after batch moves few
    reserve_rows(std::max(rows.size() + cells.size(), rows.capacity() + rows.capacity() / 2));
  for (PackedCells& row : cells) append_packed(std::move(row));
}

int ResultTable::Locked::append_packed(PackedCells cells) {
  ResultTable& table = *table_;
  Row row;
  // Ids grow by one at each append and are never handed out again, not even after delete_all_rows.
  row.id = table.next_id_++;
  row.cells = std::move(cells);
  // While valid, the index has one entry per id from first_id_ up to next_id_, so pushing the new
  // row's position keeps it in step with the id just given.
  if (table.positions_valid_) table.positions_.push_back(static_cast<std::int32_t>(table.rows_.size()));
  table.rows_.push_back(std::move(row));
  changes_ |= kRowsAppended;
  return row_count() - 1;
}

std::string_view ResultTable::Locked::cell_text(int row, int column) const {
  if (!valid(row) || column < 0) return {};
  return table_->rows_[static_cast<std::size_t>(row)].cells.get(static_cast<std::size_t>(column));
}

void ResultTable::Locked::set_cell_text(int row, int column, std::string_view text) {
  // Writes stop at the declared columns; reads past them come back empty.
  if (!valid(row) || column < 0 || column >= column_count()) return;
  table_->rows_[static_cast<std::size_t>(row)].cells.set(static_cast<std::size_t>(column), text);
  changes_ |= kCellsChanged;
}

void ResultTable::Locked::set_cell_texts(int row, int first_column, std::span<const std::string_view> texts) {
  if (!valid(row) || first_column < 0 || first_column >= column_count()) return;
  // texts is cut to the columns left: with 5 columns, first_column 3 and four texts, only two are
  // written.
  texts = texts.first(std::min(texts.size(), static_cast<std::size_t>(column_count() - first_column)));
  table_->rows_[static_cast<std::size_t>(row)].cells.set_from(static_cast<std::size_t>(first_column), texts);
  changes_ |= kCellsChanged;
}

int ResultTable::Locked::check_state(int row) const {
  return valid(row) ? table_->rows_[static_cast<std::size_t>(row)].check : 0;
}

void ResultTable::Locked::set_check_state(int row, int state) {
  if (!valid(row)) return;
  // Any nonzero state is stored as 1, so checks set here are only ever 0 or 1.
  table_->rows_[static_cast<std::size_t>(row)].check = state ? 1 : 0;
  changes_ |= kCellsChanged;
}

std::int32_t ResultTable::Locked::row_value(int row) const {
  return valid(row) ? table_->rows_[static_cast<std::size_t>(row)].row_value : 0;
}

void ResultTable::Locked::set_row_value(int row, std::int32_t value) {
  if (valid(row)) table_->rows_[static_cast<std::size_t>(row)].row_value = value;
}

RowId ResultTable::Locked::row_id(int row) const {
  // An invalid row yields next_id_, which row_of answers with -1 until another row is appended.
  return valid(row) ? table_->rows_[static_cast<std::size_t>(row)].id : table_->next_id_;
}

int ResultTable::Locked::row_of(RowId id) const {
  ResultTable& table = *table_;
  if (id < table.first_id_ || id >= table.next_id_) return -1;
  if (!table.positions_valid_) {
    // Rebuilt over the whole id span, with -1 for ids whose rows are gone: first_id_ 10, next_id_
    // 15 and rows with ids 10, 12, 14 give {0, -1, 1, -1, 2}.
    table.positions_.assign(static_cast<std::size_t>(table.next_id_ - table.first_id_), -1);
    for (std::size_t i = 0; i < table.rows_.size(); ++i)
      table.positions_[static_cast<std::size_t>(table.rows_[i].id - table.first_id_)] =
          static_cast<std::int32_t>(i);
    table.positions_valid_ = true;
  }
  return table.positions_[static_cast<std::size_t>(id - table.first_id_)];
}

int ResultTable::Locked::cell_image(int row, int column) const {
  if (!valid(row) || column < 0) return -1;
  const auto& images = table_->rows_[static_cast<std::size_t>(row)].images;
  // A row without images, or a column past the images made, reads as -1.
  return images && static_cast<std::size_t>(column) < images->size()
             ? (*images)[static_cast<std::size_t>(column)]
             : -1;
}

void ResultTable::Locked::set_cell_image(int row, int column, int image) {
  if (!valid(row) || column < 0 || column >= column_count()) return;
  auto& images = table_->rows_[static_cast<std::size_t>(row)].images;
  // Made on the first image set, with one entry per column, all -1; a value below -1 is stored as
  // -1.
  if (!images) images = std::make_unique<std::vector<int>>(static_cast<std::size_t>(column_count()), -1);
  (*images)[static_cast<std::size_t>(column)] = image < -1 ? -1 : image;
  changes_ |= kCellsChanged;
}

void ResultTable::Locked::delete_row(int row) {
  if (!valid(row)) return;
  // Erasing shifts every later row, so the id index is marked for a rebuild rather than patched.
  table_->rows_.erase(table_->rows_.begin() + row);
  table_->positions_valid_ = false;
  int& current = table_->current_row_;
  // The current row follows its row: with row 5 current, deleting row 2 makes it 4, and deleting
  // the current row itself clears it.
  if (current == row) {
    current = -1;
  } else if (current > row) {
    --current;
  }
  changes_ |= kRowsReshaped;
}

void ResultTable::Locked::delete_all_rows() {
  // The first deletion in a run moves the rows into released_ to be freed after the unlock. A
  // later one in the same run finds released_ taken, so it frees the rows under the lock.
  if (released_.empty()) {
    released_.swap(table_->rows_);
  } else {
    table_->rows_.clear();
  }
  table_->first_id_ = table_->next_id_;  // every id given so far is gone
  table_->positions_.clear();
  // With no ids left in range, an empty index is a valid one.
  table_->positions_valid_ = true;
  table_->current_row_ = -1;
  changes_ |= kRowsReshaped;
}

std::string ResultTable::Locked::column_title(int column) const {
  return column >= 0 && column < column_count() ? table_->columns_[static_cast<std::size_t>(column)].title
                                                : "";
}

void ResultTable::Locked::set_column_title(int column, std::string title) {
  if (column < 0 || column >= column_count()) return;
  table_->columns_[static_cast<std::size_t>(column)].title = std::move(title);
  changes_ |= kHeaderChanged;
}

int ResultTable::Locked::column_width(int column) const {
  return column >= 0 && column < column_count() ? table_->columns_[static_cast<std::size_t>(column)].width
                                                : 0;
}

void ResultTable::Locked::set_column_width(int column, int width) {
  if (column < 0 || column >= column_count()) return;
  table_->columns_[static_cast<std::size_t>(column)].width = width < 0 ? 0 : width;
  changes_ |= kHeaderChanged;
}

void ResultTable::Locked::select_row(int row) {
  // The selection change is noted even when the row is invalid and the current row is only
  // cleared.
  table_->current_row_ = valid(row) ? row : -1;
  changes_ |= kSelectionChanged;
}

}  // namespace yanzhou
