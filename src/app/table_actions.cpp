/*
 * Connects each result table view and each export button of the window to actions on its table. A
 * right click builds a menu from the table's context-menu layout plus entries every table has;
 * layout items go to run_command, the common entries and the table's keys go to run_key. State
 * kept across calls: the tables that can be exported, the range-ticking state, the last find text
 * and one chart window per table.
 */
#include "app/table_actions.h"

#include <QAbstractButton>
#include <QMenu>
#include <QStandardPaths>

#include "app/chart_window.h"
#include "app/control_name.h"
#include "app/dialogs.h"
#include "app/history_tables.h"
#include "app/history_window.h"
#include "app/main_window.h"
#include "app/result_table_view.h"
#include "app/work_memory.h"
#include "collectors/run_history.h"
#include "jobs/controls/area_page.h"
#include "jobs/controls/derived_words_page.h"
#include "jobs/controls/integration_page.h"
#include "jobs/controls/keyword_query_page.h"
#include "jobs/controls/market_page.h"
#include "jobs/job_control.h"
#include "jobs/window_model.h"
#include "tables/column_sort.h"
#include "tables/context_menus.h"
#include "tables/spreadsheet_export.h"
#include "tables/table_catalog.h"
#include "tables/table_export.h"

namespace yanzhou {
namespace {

std::optional<RangeTicking::Group> range_group(const std::string& table) {
  // Market and area tables share one range-ticking group; a table without a group gets no range
  // ticking.
  if (table == controls::market::kTable.name() || table == controls::area::kTable.name())
    return RangeTicking::Group::market_and_area;
  if (table == controls::keyword_query::kTable.name()) return RangeTicking::Group::keyword_query;
  if (table == controls::integration::kTable.name()) return RangeTicking::Group::integration;
  return std::nullopt;
}

// The collector that fills a table, for "重新获取失败的关键词".
std::optional<JobKind> collector_of(std::string_view table) {
  if (table == controls::market::kTable.name()) return JobKind::market;
  if (table == controls::derived::kTable.name()) return JobKind::related_word;
  if (table == controls::keyword_query::kTable.name()) return JobKind::network;
  if (table == controls::area::kTable.name()) return JobKind::area;
  return std::nullopt;
}

// The key that does what a menu command does, shown beside it.
std::optional<TableKey> key_of(RowCommand command) {
  switch (command) {
    case RowCommand::tick_all:
      return TableKey::tick_all;
    case RowCommand::copy_ticked:
      return TableKey::copy;
    case RowCommand::delete_ticked:
      return TableKey::delete_ticked;
    default:
      return std::nullopt;
  }
}

QAction* add_action(QMenu* menu, const QString& text, std::optional<TableKey> key,
                    std::function<void()> run) {
  QAction* action = menu->addAction(text, std::move(run));
  if (key) {
    action->setShortcut(key_sequence_of(*key));
    // Shows the key in the menu whatever the platform's default for context menus.
    action->setShortcutVisibleInContextMenu(true);
  }
  return action;
}

void add_items(QMenu* menu, const std::vector<MenuItem>& items, const std::function<void(RowCommand)>& run) {
  for (const MenuItem& item : items) {
    QString text = QString::fromStdString(item.text);
    if (!item.children.empty()) {
      // An item with children becomes a submenu, built the same way to any depth.
      add_items(menu->addMenu(text), item.children, run);
    } else {
      // The command is copied into the action so each action runs its own item.
      RowCommand command = item.command;
      add_action(menu, text, key_of(command), [run, command] { run(command); });
    }
  }
}

}  // namespace

TableActions::TableActions(MainWindow& window, WindowModel& model, JobControl& jobs)
    : QObject(&window), window_(window), model_(model), jobs_(jobs) {
  for (const TableLayout& layout : table_layouts()) {
    if (ResultTableView* view = window_.table_view(layout.name)) connect_table(view);
  }
  namespace c = controls;
  const std::pair<Control, Control> exports[] = {{c::market::kExportButton, c::market::kTable},
                                                 {c::integration::kExportButton, c::integration::kTable},
                                                 {c::area::kExportButton, c::area::kTable},
                                                 {c::keyword_query::kExportButton, c::keyword_query::kTable},
                                                 {c::derived::kExportButton, c::derived::kTable}};
  for (auto [button, table] : exports) {
    auto* control = window_.findChild<QAbstractButton*>(qt_name(button));
    std::string name = table.str();
    if (control) connect(control, &QAbstractButton::clicked, this, [this, name] { export_table(name); });
    // A table counts as exportable even when its button is missing, so its menu entry and Ctrl+E
    // still export it.
    exportable_.insert(name);
  }
}

void TableActions::connect_table(ResultTableView* view) {
  const std::string name = view->table().name();
  const TableLayout* layout = table_layout(name);
  // A negative first_sortable marks a table without header sorting; clicks outside
  // [first_sortable, last_sortable] are ignored, and the clicked column's title goes to the sort.
  if (layout && layout->first_sortable >= 0) {
    connect(view, &ResultTableView::headerClicked, this, [view, layout](int column) {
      if (column < layout->first_sortable || column > layout->last_sortable) return;
      sort_by_header_click(view->table(), column, layout->columns[static_cast<std::size_t>(column)].title);
    });
  }
  connect(view, &ResultTableView::rightClicked, this,
          [this, view](const QPoint& position) { pop_up_menu(view, position); });
  connect(view, &ResultTableView::keyCommand, this, [this, view](TableKey key) { run_key(key, view); });
  // Only tables in a range group pass user check changes to the range ticking, which gets the
  // user's changes and not the program's.
  if (std::optional<RangeTicking::Group> group = range_group(name)) {
    connect(view, &ResultTableView::userCheckChanged, this,
            [this, view, group = *group](RowId row, int state) {
              ranges_.on_user_check(group, view->table(), row, state);
            });
  }
}

void TableActions::pop_up_menu(ResultTableView* view, const QPoint& global_position) {
  // The table's own menu, then what every table has (a table without a menu of its own gets those alone).
  const ContextMenu* layout = context_menu_of(view->table().name());
  // The menu is the view's child and deletes itself when closed, so each right click builds a
  // fresh one.
  auto* menu = new QMenu(view);
  menu->setObjectName(QString::fromStdString(layout ? layout->title : view->table().name() + "菜单"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (layout) {
    add_items(menu, layout->items, [this, view](RowCommand command) { run_command(command, view); });
    menu->addSeparator();
  }
  add_action(menu, QStringLiteral("查找关键词"), TableKey::find,
             [this, view] { run_key(TableKey::find, view); });
  if (exportable_.contains(view->table().name())) {
    add_action(menu, QStringLiteral("导出到表格"), TableKey::export_rows,
               [this, view] { run_key(TableKey::export_rows, view); });
  }
  // History shows only for a table with a history source, and only when the window has history.
  if (history_source_of_table(view->table().name()) && window_.history()) {
    add_action(menu, QStringLiteral("查看历史"), TableKey::history,
               [this, view] { run_key(TableKey::history, view); });
  }
  if (chart_kind_of(view->table().name())) {
    const std::string name = view->table().name();
    add_action(menu, QStringLiteral("查看图表"), std::nullopt, [this, name] { open_chart(name); });
  }
  // Opened a few pixels off the screen position the view reported.
  menu->popup(global_position + QPoint(3, 3));
}

void TableActions::run_command(RowCommand command, ResultTableView* view) {
  ResultTable& table = view->table();
  switch (command) {
    case RowCommand::none:
      break;
    case RowCommand::delete_all:
      table.delete_all_rows();
      break;
    case RowCommand::tick_all:
      tick_all(table);
      break;
    case RowCommand::untick_all:
      untick_all(table);
      break;
    case RowCommand::invert:
      invert_ticks(table);
      break;
    case RowCommand::delete_ticked:
      delete_ticked(table);
      break;
    case RowCommand::copy_ticked:
      copy_to_clipboard(ticked_rows_text(table));
      break;
    case RowCommand::start_range:
      // The message shows even when the table has no range group and nothing is armed.
      if (std::optional<RangeTicking::Group> group = range_group(table.name())) ranges_.arm(*group);
      model_.show_message("您选择列表框的选项就可以了");
      break;
    case RowCommand::market_pause:
      jobs_.set_flag(jobs_.market_pause, true);
      break;
    case RowCommand::market_continue:
      jobs_.set_flag(jobs_.market_pause, false);
      break;
    case RowCommand::market_stop:
      jobs_.set_flag(jobs_.market_stop, true);
      break;
    case RowCommand::query_pause:
      jobs_.set_flag(jobs_.query_pause, true);
      break;
    case RowCommand::query_continue:
      jobs_.set_flag(jobs_.query_pause, false);
      break;
    case RowCommand::query_stop:
      jobs_.set_flag(jobs_.query_stop, true);
      break;
    case RowCommand::retry_unanswered:
      // The same message covers a table with no collector and a retry that returns false.
      if (std::optional<JobKind> kind = collector_of(table.name()); !kind || !jobs_.retries().retry(*kind))
        model_.show_message("上次获取没有失败的关键词");
      break;
  }
}

void TableActions::copy_to_clipboard(const std::string& text) {
  // A false result from set_clipboard_text shows the failure message in place of the success one.
  model_.show_message(model_.set_clipboard_text(text) ? "复制成功"
                                                      : "复制失败：剪贴板正被其他程序占用，请稍后再试");
}

void TableActions::run_key(TableKey key, ResultTableView* view) {
  ResultTable& table = view->table();
  switch (key) {
    case TableKey::tick_all:
      tick_all(table);
      break;
    case TableKey::copy: {
      // The ticked rows as 复制勾选 copies them, or else the selected row.
      std::string text = ticked_count(table) > 0 ? ticked_rows_text(table) : selected_row_text(table);
      if (text.empty()) {
        model_.show_message("请先勾选或选中要复制的行");
        break;
      }
      copy_to_clipboard(text);
      break;
    }
    case TableKey::delete_ticked:
      // With no ticked rows nothing is asked or deleted; otherwise the count goes into the
      // confirmation.
      if (std::size_t ticked = ticked_count(table);
          ticked > 0 && Dialogs::confirm(&window_, QStringLiteral("删除勾选的 %1 行？").arg(ticked)))
        delete_ticked(table);
      break;
    case TableKey::find: {
      std::optional<QString> text = Dialogs::ask_text(&window_, QStringLiteral("查找关键词："), last_find_);
      // A cancelled or empty entry ends the search; any other entry becomes the next dialog's
      // default, found or not.
      if (!text || text->isEmpty()) break;
      last_find_ = *text;
      // A negative result means no row holds the text.
      if (select_next_row_with(table, text->toStdString()) < 0)
        model_.show_message("没有找到关键词：" + text->toStdString());
      break;
    }
    case TableKey::export_rows:
      // Checked here as well, since the key reaches every table, not only those with an export
      // button.
      if (exportable_.contains(table.name())) export_table(table.name());
      break;
    case TableKey::history:
      open_history(table);
      break;
  }
}

void TableActions::open_history(ResultTable& table) {
  const HistorySourceInfo* source = history_source_of_table(table.name());
  if (!source || !window_.history()) return;
  // The selected row's keyword (the window opens on none without a selected row).
  std::string keyword;
  {
    // Read under the table's lock with a bounds check, since a worker may have deleted rows after
    // the current row was set; with no current row the keyword stays empty.
    auto locked = table.lock();
    const int row = locked.current_row();
    if (row >= 0 && row < locked.row_count())
      keyword = locked.cell_text(row, history_layout(source->source).keyword_column);
  }
  window_.open_history(source->source, QString::fromStdString(keyword));
}

ChartWindow* TableActions::open_chart(const std::string& name) {
  std::optional<ChartKind> kind = chart_kind_of(name);
  ResultTableView* view = window_.table_view(name);
  if (!kind || !view) return nullptr;
  // charts_ holds a QPointer that turns null once the chart deletes itself on close, so the next
  // call makes a new window; otherwise the open one is shown and raised.
  QPointer<ChartWindow>& chart = charts_[name];
  if (!chart) {
    chart = new ChartWindow(view, *kind, &window_);
    chart->setAttribute(Qt::WA_DeleteOnClose);
  }
  chart->show();
  chart->raise();
  return chart;
}

void TableActions::export_table(const std::string& name) {
  ResultTable& table = window_.table(name);
  // The rows as they are now, before the dialog opens; written on a worker, so a big workbook never
  // freezes the window (its progress shows beside the status label).
  auto rows = std::make_shared<const TableSnapshot>(take_snapshot(table));
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  std::optional<std::string> path =
      model_.save_file(window_.work_memory().export_folder(desktop).toStdString());
  // A cancelled dialog ends the export with nothing started.
  if (!path) return;
  jobs_.start_job(JobKind::export_rows, model_, [this, rows, path = *path] {
    RunProgress& progress = jobs_.progress(JobKind::export_rows);
    // Progress counts rows: the total is the row count, the writer reports each count done, and
    // success sets done to the total.
    progress.set_total(rows->rows.size());
    auto written = write_export(path, *rows, [&](std::size_t done) { progress.set_done(done); });
    if (written) {
      progress.set_done(rows->rows.size());
      // Runs in this object's thread, not on the worker, and only after a successful write.
      QMetaObject::invokeMethod(
          this, [this, path] { window_.work_memory().remember_export(QString::fromStdString(path)); });
    }
    model_.show_message(written ? "导出成功" : "导出失败：" + export_failure_text(written.fault()));
  });
}

}  // namespace yanzhou
