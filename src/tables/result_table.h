#pragma once
// The store behind every result list: titled columns, rows of texts, a check state, a row value and cell
// images per row, and the current row. Every operation is atomic; a short command that must see a
// consistent table (sort, row commands, export) takes the lock for its whole run through lock(), and a
// long pass over many rows (screenings, imports) takes it a slice at a time (tables/sliced_pass.h).
// Observers hear of changes after the lock is released, so a view can coalesce them. A run that holds the
// lock never waits for the window's thread meanwhile: the window's view reads the table.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tables/packed_cells.h"
#include "tables/table_lock_role.h"

namespace yanzhou {

struct TableColumn {
  std::string title;
  int width = 100;
};

// What changed, for observers; several kinds may come together.
enum TableChange : unsigned {
  kRowsAppended = 1u << 0,   // rows were added at the end and nothing else moved
  kRowsReshaped = 1u << 1,   // rows were removed or reordered
  kCellsChanged = 1u << 2,   // texts, check states, row values or images of existing rows
  kHeaderChanged = 1u << 3,  // titles or widths
  kSelectionChanged = 1u << 4,
};

// How many table locks the calling thread holds now (a run holding one must not wait for the window).
int table_locks_held_by_this_thread();

// A row's identity: given at append, never reused by the table, kept through sorts, deletions of other
// rows and screenings. A long run that comes back to a row after releasing the lock finds it by this.
using RowId = std::uint64_t;

class ResultTable {
 public:
  struct Row {
    RowId id = 0;
    PackedCells cells;
    std::int32_t row_value = 0;
    std::int8_t check = 0;
    std::unique_ptr<std::vector<int>> images;  // none until an image is set
  };

  // Operations on a locked table; the same as those of ResultTable, without taking the lock again.
  class Locked {
   public:
    int row_count() const { return static_cast<int>(table_->rows_.size()); }
    int column_count() const { return static_cast<int>(table_->columns_.size()); }
    int append_row(std::string_view first_cell);
    int append_row(const std::vector<std::string>& cells);
    int append_row(std::span<const std::string_view> cells);
    // Appends a row whose cell 0 is its number: the rows before it, plus one.
    int append_numbered_row(std::vector<std::string> cells);
    // Makes room for `count` rows in all, so appending them moves none (nothing when the memory is refused).
    void reserve_rows(std::size_t count);
    // Appends rows made elsewhere, in their order, moving their cells out.
    void append_rows(std::span<PackedCells> cells);
    std::string_view cell_text(int row, int column) const;
    void set_cell_text(int row, int column, std::string_view text);
    // The cells from `first_column` on (as many as `texts`, within the columns), the row made once.
    void set_cell_texts(int row, int first_column, std::span<const std::string_view> texts);
    int check_state(int row) const;
    void set_check_state(int row, int state);
    std::int32_t row_value(int row) const;
    void set_row_value(int row, std::int32_t value);
    RowId row_id(int row) const;
    // The row that now holds `id`, or -1 when it is gone. Amortised O(1): the position index is rebuilt
    // once after rows moved.
    int row_of(RowId id) const;
    int cell_image(int row, int column) const;
    void set_cell_image(int row, int column, int image);
    void delete_row(int row);
    void delete_all_rows();
    std::string column_title(int column) const;
    void set_column_title(int column, std::string title);
    int column_width(int column) const;
    void set_column_width(int column, int width);
    int current_row() const { return table_->current_row_; }
    void select_row(int row);
    // Removes in one pass every row for which `remove(row)` holds, keeping the others in order (and the
    // selection on its row when that stays). Returns the number removed.
    template <class Remove>
    std::size_t remove_rows_if(Remove remove) {
      std::vector<Row>& all = rows();
      int current = current_row();
      int new_current = -1;
      std::size_t kept = 0;
      for (std::size_t i = 0; i < all.size(); ++i) {
        if (remove(static_cast<const Row&>(all[i]), i)) continue;
        if (static_cast<int>(i) == current) new_current = static_cast<int>(kept);
        if (kept != i) all[kept] = std::move(all[i]);
        ++kept;
      }
      std::size_t removed = all.size() - kept;
      if (removed == 0) return 0;
      all.resize(kept);
      table_->current_row_ = new_current;
      table_->positions_valid_ = false;
      changes_ |= kRowsReshaped | kSelectionChanged;
      return removed;
    }
    // Direct access for whole-table commands; call note() with what they changed. Rows may be reordered
    // or removed through it, never given new ids.
    std::vector<Row>& rows() {
      table_->positions_valid_ = false;
      return table_->rows_;
    }
    void note(unsigned change) { changes_ |= change; }
    // The rows to read, in order.
    const std::vector<Row>& all_rows() const { return table_->rows_; }
    bool has_check_boxes() const { return table_->has_check_boxes_; }
    // How many locked runs so far removed or reordered rows: a pass that lets go of the lock between
    // slices sees by it whether the rows' positions still hold.
    std::uint64_t reshapes() const { return table_->reshapes_; }

    Locked(Locked&&) = default;
    ~Locked() YANZHOU_LETS_GO_TABLE_LOCK;

   private:
    friend class ResultTable;
    explicit Locked(ResultTable& table);
    bool valid(int row) const { return row >= 0 && row < row_count(); }
    int append_packed(PackedCells cells);
    ResultTable* table_;
    std::unique_lock<std::recursive_mutex> lock_;
    unsigned changes_ = 0;
    std::vector<Row> released_;  // rows deleted in this run, freed once the lock is let go
  };

  ResultTable(std::string name, std::vector<TableColumn> columns, bool has_check_boxes = true);

  const std::string& name() const { return name_; }
  Locked lock() YANZHOU_TAKES_TABLE_LOCK YANZHOU_LOCK_NOT_ANALYSED { return Locked(*this); }
  // The lock once the threads waiting for it now have had it: what a pass that locks the table slice
  // after slice takes, so the window is never kept waiting for more than a slice.
  Locked lock_after_waiters() YANZHOU_TAKES_TABLE_LOCK;

  // Single operations, each under the lock. Rows and columns count from 0; an index outside the table
  // reads as empty (or 0, or -1 for images and the current row) and writes nothing.
  int row_count() YANZHOU_LOCK_NOT_ANALYSED { return lock().row_count(); }
  int column_count() YANZHOU_LOCK_NOT_ANALYSED { return lock().column_count(); }
  int append_row(std::string_view first_cell) YANZHOU_LOCK_NOT_ANALYSED {
    return lock().append_row(first_cell);
  }
  int append_row(const std::vector<std::string>& cells) YANZHOU_LOCK_NOT_ANALYSED {
    return lock().append_row(cells);
  }
  std::string cell_text(int row, int column) YANZHOU_LOCK_NOT_ANALYSED {
    return std::string(lock().cell_text(row, column));
  }
  void set_cell_text(int row, int column, std::string_view text) YANZHOU_LOCK_NOT_ANALYSED {
    lock().set_cell_text(row, column, text);
  }
  int check_state(int row) YANZHOU_LOCK_NOT_ANALYSED { return lock().check_state(row); }
  void set_check_state(int row, int state) YANZHOU_LOCK_NOT_ANALYSED { lock().set_check_state(row, state); }
  std::int32_t row_value(int row) YANZHOU_LOCK_NOT_ANALYSED { return lock().row_value(row); }
  void set_row_value(int row, std::int32_t value) YANZHOU_LOCK_NOT_ANALYSED {
    lock().set_row_value(row, value);
  }
  int cell_image(int row, int column) YANZHOU_LOCK_NOT_ANALYSED { return lock().cell_image(row, column); }
  void set_cell_image(int row, int column, int image) YANZHOU_LOCK_NOT_ANALYSED {
    lock().set_cell_image(row, column, image);
  }
  void delete_row(int row) YANZHOU_LOCK_NOT_ANALYSED { lock().delete_row(row); }
  void delete_all_rows() YANZHOU_LOCK_NOT_ANALYSED { lock().delete_all_rows(); }
  std::string column_title(int column) YANZHOU_LOCK_NOT_ANALYSED { return lock().column_title(column); }
  void set_column_title(int column, std::string title) YANZHOU_LOCK_NOT_ANALYSED {
    lock().set_column_title(column, std::move(title));
  }
  int column_width(int column) YANZHOU_LOCK_NOT_ANALYSED { return lock().column_width(column); }
  void set_column_width(int column, int width) YANZHOU_LOCK_NOT_ANALYSED {
    lock().set_column_width(column, width);
  }
  int current_row() YANZHOU_LOCK_NOT_ANALYSED { return lock().current_row(); }
  void select_row(int row) YANZHOU_LOCK_NOT_ANALYSED { lock().select_row(row); }
  bool has_check_boxes() const { return has_check_boxes_; }

  // The view's own report of the user's selection: no change is announced back to it.
  void set_current_row_from_view(int row);

  // Called with the changes of each operation or locked run, after the lock is released, on the thread
  // that made them.
  using Observer = std::function<void(unsigned changes)>;
  void set_observer(Observer observer);

 private:
  void notify(unsigned changes);

  const std::string name_;
  const bool has_check_boxes_;
  std::recursive_mutex mutex_;
  std::vector<TableColumn> columns_;
  std::vector<Row> rows_;
  int current_row_ = -1;
  // Ids run from first_id_ (every older one is gone) to next_id_; positions_[id - first_id_] is the row of
  // id, or -1, while positions_valid_.
  RowId first_id_ = 0, next_id_ = 0;
  std::vector<std::int32_t> positions_;
  bool positions_valid_ = true;
  std::uint64_t reshapes_ = 0;
  std::atomic<int> waiting_{0};  // threads waiting for the lock
  std::mutex observer_mutex_;
  Observer observer_;
};

}  // namespace yanzhou
