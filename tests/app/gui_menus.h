#pragma once
// Choosing a table's context menu items as the seller does: a right click, then the items by their path.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStringList>

#include "app/result_table_view.h"
#include "gui_helpers.h"

namespace yanzhou::testing {

// Opens the table's context menu by a right click; nullptr when none shows.
inline QMenu* open_menu(ResultTableView* view) {
  QPoint inside(10, 10);  // near the corner: the menu fits on the screen where it is asked for
  QContextMenuEvent event(QContextMenuEvent::Mouse, inside, view->viewport()->mapToGlobal(inside));
  QApplication::sendEvent(view->viewport(), &event);
  QMenu* menu = nullptr;
  wait_until([&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* candidate = qobject_cast<QMenu*>(top); candidate && candidate->isVisible()) menu = candidate;
    }
    return menu != nullptr;
  });
  if (menu) {
    EXPECT_EQ(menu->pos(), view->viewport()->mapToGlobal(inside) + QPoint(3, 3));
  }
  return menu;
}

inline void close_menus() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMenu*>(top)) top->close();
  }
}

// Opens the table's context menu by a right click and chooses an item by its path.
inline void choose(ResultTableView* view, const QStringList& path) {
  QMenu* menu = open_menu(view);
  ASSERT_NE(menu, nullptr);
  for (int level = 0; level < path.size(); ++level) {
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == path[level]) chosen = action;
    }
    ASSERT_NE(chosen, nullptr) << path[level].toStdString();
    if (level + 1 < path.size()) {
      menu = chosen->menu();
      ASSERT_NE(menu, nullptr);
    } else {
      chosen->trigger();
    }
  }
  close_menus();
}

}  // namespace yanzhou::testing
