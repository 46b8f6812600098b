/*
 * Keeps each control's state in maps keyed by the control's name string, all behind one mutex_, so
 * worker threads and the test may read and write it together. Each port call first goes through
 * check, which applies the rules of window_port_rules.h, then touches its map. The test setters
 * keep only the control check, and the test readers and table() skip both checks. Dialogs take
 * answers from a queue the test fills; messages, opened addresses and check pages accumulate in
 * order for the test to read back.
 */
#include "jobs/memory_window.h"

#include <stdexcept>

#include "jobs/controls/ad_pages.h"
#include "jobs/controls/area_page.h"
#include "jobs/controls/derived_words_page.h"
#include "jobs/controls/keyword_query_page.h"
#include "jobs/controls/market_page.h"
#include "jobs/controls/shell.h"
#include "jobs/window_port_rules.h"
#include "tables/table_catalog.h"

namespace yanzhou {

MemoryWindow::MemoryWindow() {
  namespace c = controls;
  // The controls whose start differs from empty, unticked and visible.
  texts_ = {{c::shell::kStatusLabel.str(), "砚舟卖家工具箱已准备好为您工作。。。"},
            {c::market::kLoginButton.str(), "点击登录淘宝账号"},
            {c::ad::kLoginButton.str(), "登录成功点我"},
            {c::market::kSearchButton.str(), "搜索"}};
  // A list absent from indexes_ reads -1, as if nothing were selected.
  indexes_ = {
      {c::market::kDelay.str(), 3}, {c::market::kPeriod.str(), 0},        {c::market::kDevice.str(), 0},
      {c::area::kPeriod.str(), 0},  {c::keyword_query::kPeriod.str(), 0}, {c::keyword_query::kDelay.str(), 1},
      {c::area::kDelay.str(), 1},   {c::derived::kPeriod.str(), 0},       {c::derived::kDelay.str(), 1}};
  // The four check boxes of the keyword-query page start ticked; any other reads false until
  // set_checked.
  for (Control box : {c::keyword_query::kInSite, c::keyword_query::kOffSite, c::keyword_query::kPc,
                      c::keyword_query::kWireless})
    checked_[box.str()] = true;
  for (Control hidden :
       {c::market::kScreeningPanel, c::shell::kContactPicture, c::shell::kContactCaption, c::area::kMergeData,
        c::shell::kVideoBanner, c::shell::kRecordsBanner, c::shell::kNavigationBanner,
        c::shell::kVideoCaption, c::shell::kRecordsCaption, c::shell::kNavigationCaption})
    visible_[hidden.str()] = false;
  // One table per layout of the catalogue, keyed by layout name; table() finds a control's table
  // here by its name.
  for (const TableLayout& layout : table_layouts()) tables_[layout.name] = make_table(layout);
}

void MemoryWindow::check(Control control, std::string_view call) {
  check_control(control);
  check_may_wait_for_window(call);
}

std::string MemoryWindow::text(Control control) {
  // Edit boxes get only the control check, skipping the wait rule of check_may_wait_for_window;
  // every other control gets both.
  if (is_edit_box(control)) {
    check_control(control);  // answered from the window's copy, without waiting
  } else {
    check(control, "text");
  }
  std::lock_guard lock(mutex_);
  return texts_[control.str()];
}

void MemoryWindow::set_text(Control control, const std::string& text) {
  check(control, "set_text");
  std::lock_guard lock(mutex_);
  texts_[control.str()] = text;
  // Every write bumps the generation, even one repeating the same text; a control never written
  // reads 0.
  ++generations_[control.str()];
}

std::uint64_t MemoryWindow::text_generation(Control control) {
  check_control(control);  // answered without the window
  std::lock_guard lock(mutex_);
  return generations_[control.str()];
}

int MemoryWindow::selected_index(Control control) {
  check(control, "selected_index");
  std::lock_guard lock(mutex_);
  // find rather than operator[], so a list never selected gets no entry and reads -1.
  auto it = indexes_.find(control.str());
  return it == indexes_.end() ? -1 : it->second;
}

bool MemoryWindow::is_checked(Control control) {
  check(control, "is_checked");
  std::lock_guard lock(mutex_);
  // operator[] inserts false for an unknown box, so a check box never set reads unticked.
  return checked_[control.str()];
}

bool MemoryWindow::is_visible(Control control) {
  check(control, "is_visible");
  std::lock_guard lock(mutex_);
  auto it = visible_.find(control.str());
  // A control with no entry counts as visible; only the constructor's list and set_visible hide
  // one.
  return it == visible_.end() || it->second;
}

void MemoryWindow::set_visible(Control control, bool visible) {
  check(control, "set_visible");
  std::lock_guard lock(mutex_);
  visible_[control.str()] = visible;
}

void MemoryWindow::set_width(Control control, int width) {
  check(control, "set_width");
  std::lock_guard lock(mutex_);
  widths_[control.str()] = width;
}

void MemoryWindow::select_page(Control page_set, int index) {
  check(page_set, "select_page");
  std::lock_guard lock(mutex_);
  pages_[page_set.str()] = index;
}

void MemoryWindow::show_message(const std::string& text) {
  check_may_wait_for_window("show_message");
  std::lock_guard lock(mutex_);
  messages_.push_back(text);
}

// Answers are taken in the order queued, one per dialog; a queued nullopt also reads as a
// cancelled dialog.
std::optional<std::string> MemoryWindow::next_dialog_answer() {
  check_may_wait_for_window("a dialog");
  std::lock_guard lock(mutex_);
  if (dialog_answers_.empty()) return std::nullopt;  // no answer queued: as if cancelled
  std::optional<std::string> answer = dialog_answers_.front();
  dialog_answers_.pop_front();
  return answer;
}

std::optional<std::string> MemoryWindow::save_file(const std::string&) {
  return next_dialog_answer();
}
std::optional<std::string> MemoryWindow::open_file(const std::string&) {
  return next_dialog_answer();
}
std::optional<std::string> MemoryWindow::choose_folder(const std::string&) {
  return next_dialog_answer();
}

bool MemoryWindow::set_clipboard_text(const std::string& text) {
  check_may_wait_for_window("set_clipboard_text");
  std::lock_guard lock(mutex_);
  // With set_clipboard_fails(true) the write is refused and the old clipboard text stays.
  if (clipboard_fails_) return false;
  clipboard_ = text;
  return true;
}

void MemoryWindow::open_address(const std::string& url) {
  check_may_wait_for_window("open_address");
  std::lock_guard lock(mutex_);
  opened_.push_back(url);
}

void MemoryWindow::show_check_page(LoginService service, const std::string& address) {
  check_may_wait_for_window("show_check_page");
  std::lock_guard lock(mutex_);
  check_pages_.emplace_back(service, address);
}

std::vector<std::pair<WindowModel::LoginService, std::string>> MemoryWindow::check_pages() {
  std::lock_guard lock(mutex_);
  return check_pages_;
}

void MemoryWindow::close_window() {
  check_may_wait_for_window("close_window");
  std::lock_guard lock(mutex_);
  closed_ = true;
}

ResultTable& MemoryWindow::table(Control table) {
  std::lock_guard lock(mutex_);
  auto it = tables_.find(table.str());
  // A name with no layout throws. The reference outlives the lock because the entry is never
  // erased and unique_ptr keeps the table's address fixed.
  if (it == tables_.end()) throw std::invalid_argument("no table named " + table.str());
  return *it->second;
}

// Test setters keep the control check but skip the wait rule.
void MemoryWindow::set_selected_index(Control control, int index) {
  check_control(control);
  std::lock_guard lock(mutex_);
  indexes_[control.str()] = index;
}

void MemoryWindow::set_checked(Control control, bool checked) {
  check_control(control);
  std::lock_guard lock(mutex_);
  checked_[control.str()] = checked;
}

void MemoryWindow::queue_dialog_answer(std::optional<std::string> answer) {
  std::lock_guard lock(mutex_);
  dialog_answers_.push_back(std::move(answer));
}

std::vector<std::string> MemoryWindow::messages() {
  std::lock_guard lock(mutex_);
  return messages_;
}

int MemoryWindow::width(Control control) {
  std::lock_guard lock(mutex_);
  auto it = widths_.find(control.str());
  return it == widths_.end() ? -1 : it->second;
}

int MemoryWindow::page(Control page_set) {
  std::lock_guard lock(mutex_);
  // operator[] inserts 0 for a page set never selected, so it reads 0, unlike width, which reads
  // -1 for none.
  return pages_[page_set.str()];
}

std::string MemoryWindow::clipboard() {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

std::vector<std::string> MemoryWindow::opened_addresses() {
  std::lock_guard lock(mutex_);
  return opened_;
}

bool MemoryWindow::closed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

void MemoryWindow::set_clipboard_fails(bool fails) {
  std::lock_guard lock(mutex_);
  clipboard_fails_ = fails;
}

}  // namespace yanzhou
