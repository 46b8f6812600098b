#include "jobs/memory_window.h"

#include <stdexcept>

#include "tables/table_catalog.h"

namespace yanzhou {

MemoryWindow::MemoryWindow() {
  // The controls whose start differs from empty, unticked and visible.
  texts_ = {{"提示标签", "砚舟卖家工具箱已准备好为您工作。。。"},
            {"生意参谋登陆按钮", "点击登录淘宝账号"},
            {"直通车登陆按钮", "登录成功点我"},
            {"行情搜索按钮", "搜索"}};
  indexes_ = {{"组合框11", 3}, {"组合框9", 0},  {"组合框10", 0}, {"组合框12", 0}, {"组合框13", 0},
              {"组合框14", 1}, {"组合框15", 1}, {"组合框26", 0}, {"组合框27", 1}};
  checked_ = {{"站内", true}, {"站外", true}, {"pc", true}, {"无线", true}};
  for (const char* hidden : {"筛选分组框", "图片框3", "透明标签17", "选择框2", "图形按钮4", "图形按钮5",
                             "图形按钮6", "透明标签4", "透明标签5", "透明标签6"})
    visible_[hidden] = false;
  for (const TableLayout& layout : table_layouts()) tables_[layout.name] = make_table(layout);
}

std::string MemoryWindow::text(const std::string& control) {
  std::lock_guard lock(mutex_);
  return texts_[control];
}

void MemoryWindow::set_text(const std::string& control, const std::string& text) {
  std::lock_guard lock(mutex_);
  texts_[control] = text;
  ++generations_[control];
}

std::uint64_t MemoryWindow::text_generation(const std::string& control) {
  std::lock_guard lock(mutex_);
  return generations_[control];
}

int MemoryWindow::selected_index(const std::string& control) {
  std::lock_guard lock(mutex_);
  auto it = indexes_.find(control);
  return it == indexes_.end() ? -1 : it->second;
}

bool MemoryWindow::is_checked(const std::string& control) {
  std::lock_guard lock(mutex_);
  return checked_[control];
}

bool MemoryWindow::is_visible(const std::string& control) {
  std::lock_guard lock(mutex_);
  auto it = visible_.find(control);
  return it == visible_.end() || it->second;
}

void MemoryWindow::set_visible(const std::string& control, bool visible) {
  std::lock_guard lock(mutex_);
  visible_[control] = visible;
}

void MemoryWindow::set_width(const std::string& control, int width) {
  std::lock_guard lock(mutex_);
  widths_[control] = width;
}

void MemoryWindow::select_page(const std::string& page_set, int index) {
  std::lock_guard lock(mutex_);
  pages_[page_set] = index;
}

void MemoryWindow::show_message(const std::string& text) {
  std::lock_guard lock(mutex_);
  messages_.push_back(text);
}

std::optional<std::string> MemoryWindow::next_dialog_answer() {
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
  std::lock_guard lock(mutex_);
  if (clipboard_fails_) return false;
  clipboard_ = text;
  return true;
}

void MemoryWindow::open_address(const std::string& url) {
  std::lock_guard lock(mutex_);
  opened_.push_back(url);
}

void MemoryWindow::close_window() {
  std::lock_guard lock(mutex_);
  closed_ = true;
}

ResultTable& MemoryWindow::table(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = tables_.find(name);
  if (it == tables_.end()) throw std::invalid_argument("no table named " + name);
  return *it->second;
}

void MemoryWindow::set_selected_index(const std::string& control, int index) {
  std::lock_guard lock(mutex_);
  indexes_[control] = index;
}

void MemoryWindow::set_checked(const std::string& control, bool checked) {
  std::lock_guard lock(mutex_);
  checked_[control] = checked;
}

void MemoryWindow::queue_dialog_answer(std::optional<std::string> answer) {
  std::lock_guard lock(mutex_);
  dialog_answers_.push_back(std::move(answer));
}

std::vector<std::string> MemoryWindow::messages() {
  std::lock_guard lock(mutex_);
  return messages_;
}

int MemoryWindow::width(const std::string& control) {
  std::lock_guard lock(mutex_);
  auto it = widths_.find(control);
  return it == widths_.end() ? -1 : it->second;
}

int MemoryWindow::page(const std::string& page_set) {
  std::lock_guard lock(mutex_);
  return pages_[page_set];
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
