#pragma once
// The window model: every control of the main window and the login window with its name, kind, place,
// text or items and initial state. The windows are built from it, so the layout lives in one place.

#include <string>
#include <vector>

namespace yanzhou {

enum class ControlKind {
  push_button,
  picture_button,
  label,
  edit,            // single line
  multiline_edit,  // one entry per line
  combo,
  check_box,
  group_box,
  table,
  browser,
  picture,
  page_set,
};

struct ControlLayout {
  std::string name;
  ControlKind kind = ControlKind::label;
  std::string parent = {};  // "" for the window itself; a page is "page set name#index"
  int x = 0, y = 0, width = 0, height = 0;
  std::string text = {};                // caption, label text, group title
  std::vector<std::string> items = {};  // drop-down items, or page titles of a page set
  int selected = -1;                    // drop-down selection
  bool ticked = false;                  // check boxes
  bool hidden = false;
};

struct WindowLayout {
  std::string title;
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<ControlLayout> controls = {};  // parents before their children
};

const WindowLayout& main_window_layout();
const WindowLayout& login_window_layout();

// "高级选择夹4#4": page 4 of that page set.
std::string page_of(const std::string& page_set, int index);

}  // namespace yanzhou
