#pragma once
// The window "关键词历史": a keyword's figures over its collection days as a line chart (one figure at a
// time, saved as PNG like the other charts), the table of its records, and the change of a source's last
// run against the previous collection of the same keywords (new words, words gone, the rise or fall of
// the chosen figure in percent), sortable and exportable. The database is read on a thread of its own
// while the window goes on painting.

#include <QDialog>

#include <memory>
#include <vector>

#include "history/history_trend.h"
#include "history/keyword_history.h"

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;

namespace yanzhou {

class ResultTable;
class ResultTableView;

class HistoryWindow : public QDialog {
 public:
  HistoryWindow(KeywordHistory& history, QWidget* parent);
  ~HistoryWindow() override;

  // Shows `keyword`'s history from `source` (its records and trend), and the change of the source's last run.
  void show_keyword(HistorySource source, const QString& keyword);
  // Reads the database again for what the window shows.
  void refresh();
  // Saves the chart as PNG; false when it could not be written.
  bool save_picture(const QString& path);

  HistorySource source() const;
  const std::vector<TrendLine>& lines() const { return lines_; }
  ResultTable& records() { return *records_; }
  ResultTable& changes() { return *changes_; }

 private:
  void build_controls(QVBoxLayout* layout);
  QWidget* table_page(ResultTableView*& view, ResultTable& table, const QString& export_name);
  void source_changed();
  void draw_chart();
  void export_table(ResultTable& table);

  KeywordHistory& history_;
  QComboBox* source_ = nullptr;
  QLineEdit* keyword_ = nullptr;
  QComboBox* figure_ = nullptr;
  QLabel* caption_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QChartView* chart_ = nullptr;
  std::unique_ptr<ResultTable> records_, changes_;
  ResultTableView* records_view_ = nullptr;
  ResultTableView* changes_view_ = nullptr;
  std::vector<TrendLine> lines_;
};

}  // namespace yanzhou
