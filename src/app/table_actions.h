#pragma once
// What the user does with the result tables: header clicks that sort, the context menus with their row
// commands and collector flags, range ticking by check-box clicks, the five export buttons, and the
// keyboard commands of every table (tick all, copy, delete the ticked rows, find a keyword, export).

#include <QObject>
#include <QPointer>

#include <map>
#include <set>
#include <string>

#include "app/result_table_view.h"
#include "tables/context_menus.h"
#include "tables/row_commands.h"

namespace yanzhou {

class ChartWindow;
class JobControl;
class MainWindow;
class ResultTableView;
class WindowModel;

class TableActions : public QObject {
  Q_OBJECT

 public:
  TableActions(MainWindow& window, WindowModel& model, JobControl& jobs);

  RangeTicking& ranges() { return ranges_; }
  // Exports a table through the save dialog (the handler of the five export buttons).
  void export_table(const std::string& table);
  // Shows the chart window of a table that has one (one window per table), and returns it.
  ChartWindow* open_chart(const std::string& table);
  // Shows the keyword history of the table's selected row (查看历史, Ctrl+H) in a collector table.
  void open_history(ResultTable& table);

 private:
  void connect_table(ResultTableView* view);
  void pop_up_menu(ResultTableView* view, const QPoint& global_position);
  void run_command(RowCommand command, ResultTableView* view);
  void run_key(TableKey key, ResultTableView* view);
  // Puts `text` on the clipboard and tells the seller whether it went.
  void copy_to_clipboard(const std::string& text);

  MainWindow& window_;
  WindowModel& model_;
  JobControl& jobs_;
  RangeTicking ranges_;
  std::set<std::string> exportable_;  // the tables with an export button
  std::map<std::string, QPointer<ChartWindow>> charts_;
  QString last_find_;
};

}  // namespace yanzhou
