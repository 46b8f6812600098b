#pragma once
// The list control of a result table: report view with grid lines, whole-row single selection, a check
// box per row, and the header-click, right-click and user-check events.

#include <QKeySequence>
#include <QTableView>

#include "app/result_table_model.h"

namespace yanzhou {

// The keyboard commands of a table with the focus.
enum class TableKey { tick_all, copy, delete_ticked, find, export_rows, history };
QKeySequence key_sequence_of(TableKey key);

class ResultTableView : public QTableView {
  Q_OBJECT

 public:
  ResultTableView(ResultTable& table, QWidget* parent);

  ResultTable& table() { return model_->table(); }
  ResultTableModel* resultModel() { return model_; }
  // Column widths from the table (width 0 hides a column).
  void applyWidths();

 signals:
  void headerClicked(int column);
  void rightClicked(const QPoint& global_position);
  void userCheckChanged(RowId row, int state);
  void keyCommand(TableKey key);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  // The space bar toggles the check box of the current row, whichever cell of it has the focus; the
  // table's keyboard commands go out as keyCommand (in place of the view's own select-all and copy).
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ResultTableModel* model_;
};

}  // namespace yanzhou
