#pragma once
// The context menus of the result tables: their items, submenus and commands.

#include <string>
#include <vector>

namespace yanzhou {

enum class RowCommand {
  none,  // a submenu
  delete_all,
  tick_all,
  untick_all,
  invert,
  start_range,
  copy_ticked,
  delete_ticked,
  market_pause,
  market_continue,
  market_stop,
  query_pause,
  query_continue,
  query_stop,
  retry_unanswered,  // asks again for the keywords the table's last run got no answer for
};

struct MenuItem {
  std::string text;
  RowCommand command = RowCommand::none;
  std::vector<MenuItem> children;
};

struct ContextMenu {
  std::string title;  // names the menu; never shown
  std::string table;  // the table it belongs to
  std::vector<MenuItem> items;
};

const std::vector<ContextMenu>& context_menus();
// The menu of a table, or nullptr when it has none.
const ContextMenu* context_menu_of(const std::string& table);

}  // namespace yanzhou
