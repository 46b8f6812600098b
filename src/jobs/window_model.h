#pragma once
// The window as the logic sees it: controls addressed by their names (编辑框2, 提示标签, …) through the
// named constants of jobs/controls/. The Qt implementation carries every call out whole on the window's
// thread and blocks only the calling worker; MemoryWindow serves GUI-free tests. Both keep the rules of
// window_port_rules.h.

#include <cstdint>
#include <optional>
#include <string>

#include "jobs/control.h"
#include "tables/result_table.h"

namespace yanzhou {

// The calls that may wait for the window's thread are marked YANZHOU_NOT_UNDER_TABLE_LOCK: clang refuses
// one made in a function while it holds a table's lock (tables/table_lock_role.h).
class WindowModel {
 public:
  virtual ~WindowModel() = default;

  // The text of an edit box or label, the caption of a button or check box, or the address of a browser
  // (setting it loads the address).
  virtual std::string text(Control control) YANZHOU_NOT_UNDER_TABLE_LOCK = 0;
  virtual void set_text(Control control, const std::string& text) YANZHOU_NOT_UNDER_TABLE_LOCK = 0;
  // A number that changes whenever the text of an edit box changes: a long run re-reads a box only when
  // it moved, without asking the window for every row.
  virtual std::uint64_t text_generation(Control control) = 0;
  // The selected item of a drop-down list, from 0; -1 when none is selected.
  virtual int selected_index(Control control) YANZHOU_NOT_UNDER_TABLE_LOCK = 0;
  virtual bool is_checked(Control control) YANZHOU_NOT_UNDER_TABLE_LOCK = 0;
  virtual bool is_visible(Control control) YANZHOU_NOT_UNDER_TABLE_LOCK = 0;
  virtual void set_visible(Control control, bool visible) = 0;
  virtual void set_width(Control control, int width) = 0;
  virtual void select_page(Control page_set, int index) = 0;

  // A message box with the caption "信息：" and an OK button; returns when the user closes it.
  virtual void show_message(const std::string& text) YANZHOU_NOT_UNDER_TABLE_LOCK = 0;
  // The save dialog of the exports: default extension "xls", starting in `folder`, proposing the name
  // chosen last. Empty when cancelled.
  virtual std::optional<std::string> save_file(const std::string& folder) YANZHOU_NOT_UNDER_TABLE_LOCK = 0;
  virtual std::optional<std::string> open_file(const std::string& filter) YANZHOU_NOT_UNDER_TABLE_LOCK = 0;
  virtual std::optional<std::string> choose_folder(const std::string& title) YANZHOU_NOT_UNDER_TABLE_LOCK = 0;
  // False when the clipboard could not be written.
  virtual bool set_clipboard_text(const std::string& text) YANZHOU_NOT_UNDER_TABLE_LOCK = 0;
  // Hands an http or https address to the desktop's browser.
  virtual void open_address(const std::string& url) YANZHOU_NOT_UNDER_TABLE_LOCK = 0;
  virtual void close_window() YANZHOU_NOT_UNDER_TABLE_LOCK = 0;
  // Brings the browser of a service's login to the front on `address` (a risk check the seller solves
  // there): the Business Advisor's login window, or the page 登陆直通车.
  enum class LoginService { advisor, ad };
  virtual void show_check_page(LoginService service,
                               const std::string& address) YANZHOU_NOT_UNDER_TABLE_LOCK = 0;

  virtual ResultTable& table(Control table) = 0;
};

}  // namespace yanzhou
