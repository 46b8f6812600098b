#pragma once
// The Qt model over a ResultTable. Changes made by any thread are gathered and shown together a few
// times per second at most, so a worker appending rows at full speed never stalls the window. Between two
// refreshes the view's row numbers may be stale (a worker deleted or reordered rows): the model keeps the
// identity of every row it shows, so a click reaches the row it was made on, or nothing.

#include <QAbstractTableModel>
#include <QTimer>

#include <atomic>
#include <vector>

#include "tables/result_table.h"

namespace yanzhou {

class ResultTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ResultTableModel(ResultTable& table, QObject* parent = nullptr);
  ~ResultTableModel() override;

  ResultTable& table() { return table_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Brings the view up to date with the table now (the timer does it otherwise).
  void refresh();

 signals:
  // The user (never the program) changed the check box of the row with this identity.
  void userCheckChanged(RowId row, int state);
  void headerChanged();
  void selectionChanged(int row);

 private:
  void on_table_changed(unsigned changes);
  // The texts and check states of a block of rows around `row`, read under one lock: a view paints many
  // cells, and a long pass that locks the table slice after slice lets the window in once per slice.
  // Read again after any change of the table.
  struct CachedRow {
    std::vector<QString> texts;
    int check = 0;
  };
  const CachedRow* cached_row(int row) const;

  ResultTable& table_;
  int shown_rows_ = 0;
  std::vector<RowId> shown_ids_;  // the identity of each row the view shows
  int shown_columns_ = 0;
  std::atomic<unsigned> pending_{0};
  std::atomic<bool> scheduled_{false};
  mutable std::atomic<bool> cache_stale_{true};
  mutable int cache_first_ = 0;
  mutable std::vector<CachedRow> cache_;
  QTimer timer_;
};

}  // namespace yanzhou
