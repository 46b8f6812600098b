#pragma once
// What the user does with the result tables: header clicks that sort, the context menus with their row
// commands and collector flags, range ticking by check-box clicks, and the five export buttons.

#include <QObject>

#include <map>
#include <string>

#include "tables/row_commands.h"

namespace yanzhou {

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

 private:
  void connect_table(ResultTableView* view);
  void pop_up_menu(ResultTableView* view, const QPoint& global_position);
  void run_command(int command, ResultTableView* view);

  MainWindow& window_;
  WindowModel& model_;
  JobControl& jobs_;
  RangeTicking ranges_;
};

}  // namespace yanzhou
