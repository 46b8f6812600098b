/*
 * Sets up the table view over its own ResultTableModel and turns user input into signals for other
 * code to act on: header click, right click, user check change and key command. The table's
 * current row is written from the view on each change and read back after a model reset, so it
 * survives resets.
 */
#include "app/result_table_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace yanzhou {

// The standard sequences follow the platform's bindings; delete_ticked, export_rows and history
// use fixed keys.
QKeySequence key_sequence_of(TableKey key) {
  switch (key) {
    case TableKey::tick_all:
      return QKeySequence(QKeySequence::SelectAll);
    case TableKey::copy:
      return QKeySequence(QKeySequence::Copy);
    case TableKey::delete_ticked:
      return QKeySequence(Qt::Key_Delete);
    case TableKey::find:
      return QKeySequence(QKeySequence::Find);
    case TableKey::export_rows:
      return QKeySequence(Qt::CTRL | Qt::Key_E);
    case TableKey::history:
      return QKeySequence(Qt::CTRL | Qt::Key_H);
  }
  // Reached only for a value outside the enum; the empty sequence matches no key press.
  return {};
}

ResultTableView::ResultTableView(ResultTable& table, QWidget* parent)
    : QTableView(parent), model_(new ResultTableModel(table, this)) {
  setModel(model_);
  setObjectName(QString::fromStdString(table.name()));
  setShowGrid(true);
  // Whole rows, one at a time, and no cell editing, so check boxes change only through the model's
  // setData.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(22);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  applyWidths();

  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &ResultTableView::headerClicked);
  connect(model_, &ResultTableModel::userCheckChanged, this, &ResultTableView::userCheckChanged);
  connect(model_, &ResultTableModel::headerChanged, this, &ResultTableView::applyWidths);
  connect(model_, &ResultTableModel::selectionChanged, this, [this](int row) {
    // A row the model no longer shows, or a negative one, clears the selection instead of
    // selecting a missing row.
    if (row < 0 || row >= model_->rowCount()) {
      clearSelection();
      return;
    }
    selectRow(row);
    scrollTo(model_->index(row, 0));
  });
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { model_->table().set_current_row_from_view(current.row()); });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    // The selection model is cleared with the reset; keep the table's current row in the view.
    int row = model_->table().current_row();
    if (row >= 0) selectRow(row);
  });
}

void ResultTableView::applyWidths() {
  ResultTable& table = model_->table();
  for (int column = 0; column < table.column_count(); ++column) {
    int width = table.column_width(column);
    // A width of 0 hides the column; a negative width leaves it shown at its present width.
    setColumnHidden(column, width == 0);
    if (width > 0) setColumnWidth(column, width);
  }
}

void ResultTableView::keyPressEvent(QKeyEvent* event) {
  QModelIndex current = currentIndex();
  // The check is always on column 0 of the current row, so Space works from any cell; without
  // check boxes Space goes to the base view.
  if (event->key() == Qt::Key_Space && current.isValid() && model_->table().has_check_boxes()) {
    QModelIndex box = model_->index(current.row(), 0);
    bool ticked = model_->data(box, Qt::CheckStateRole).toInt() == Qt::Checked;
    model_->setData(box, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);  // counts as the user's
    return;
  }
  for (TableKey key : {TableKey::tick_all, TableKey::copy, TableKey::delete_ticked, TableKey::find,
                       TableKey::export_rows, TableKey::history}) {
    // Tested before the base handler, so the base handler never sees these six keys.
    if (QKeySequence(event->keyCombination()) == key_sequence_of(key)) {
      emit keyCommand(key);
      return;
    }
  }
  QTableView::keyPressEvent(event);
}

void ResultTableView::contextMenuEvent(QContextMenuEvent* event) {
  // No menu is built here; the receiver of rightClicked builds it and places it at this screen
  // position.
  emit rightClicked(event->globalPos());
}

}  // namespace yanzhou
