#pragma once
// A window model held in memory, for tests of the logic without widgets: controls start as the main
// window shows them, dialogs answer from a queue, and every message shown is kept.

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "jobs/window_model.h"

namespace yanzhou {

class MemoryWindow : public WindowModel {
 public:
  MemoryWindow();

  std::string text(Control control) override;
  void set_text(Control control, const std::string& text) override;
  std::uint64_t text_generation(Control control) override;
  int selected_index(Control control) override;
  bool is_checked(Control control) override;
  bool is_visible(Control control) override;
  void set_visible(Control control, bool visible) override;
  void set_width(Control control, int width) override;
  void select_page(Control page_set, int index) override;
  void show_message(const std::string& text) override;
  std::optional<std::string> save_file(const std::string& folder) override;
  std::optional<std::string> open_file(const std::string& filter) override;
  std::optional<std::string> choose_folder(const std::string& title) override;
  bool set_clipboard_text(const std::string& text) override;
  void open_address(const std::string& url) override;
  void close_window() override;
  void show_check_page(LoginService service, const std::string& address) override;
  ResultTable& table(Control table) override;

  // What a test sets up or reads back.
  void set_selected_index(Control control, int index);
  void set_checked(Control control, bool checked);
  void queue_dialog_answer(std::optional<std::string> answer);
  std::vector<std::string> messages();
  int width(Control control);
  int page(Control page_set);
  std::string clipboard();
  std::vector<std::string> opened_addresses();
  std::vector<std::pair<LoginService, std::string>> check_pages();
  bool closed();
  void set_clipboard_fails(bool fails);

 private:
  std::optional<std::string> next_dialog_answer();
  // The rules of the window port, as the Qt window keeps them: a known control, and no wait for the
  // window under a table lock (every call of a worker waits for the Qt window).
  void check(Control control, std::string_view call);

  std::mutex mutex_;
  std::map<std::string, std::string> texts_;
  std::vector<std::pair<LoginService, std::string>> check_pages_;
  std::map<std::string, std::uint64_t> generations_;
  std::map<std::string, int> indexes_;
  std::map<std::string, bool> checked_;
  std::map<std::string, bool> visible_;
  std::map<std::string, int> widths_;
  std::map<std::string, int> pages_;
  std::map<std::string, std::unique_ptr<ResultTable>> tables_;
  std::deque<std::optional<std::string>> dialog_answers_;
  std::vector<std::string> messages_;
  std::vector<std::string> opened_;
  std::string clipboard_;
  bool clipboard_fails_ = false;
  bool closed_ = false;
};

}  // namespace yanzhou
