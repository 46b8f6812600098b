#pragma once
// The window model over the real widgets. Each call is carried out whole on the window's thread. A worker
// never waits for a setter (a text other than an edit box's, visibility, width, page): it is posted, and
// the window carries out the posted calls in order, before any later call a worker waits for. A call that
// answers (a read, a dialog, a message) makes its worker wait for that call alone.

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "jobs/window_model.h"

namespace yanzhou {

class MainWindow;

class QtWindowModel : public WindowModel {
 public:
  explicit QtWindowModel(MainWindow& window) : window_(&window) {}

  std::string text(Control control) override;
  void set_text(Control control, const std::string& text) override;
  std::uint64_t text_generation(Control control) override;
  // Counts the edits of every edit box from now on (called once the window's controls exist).
  void watch_edit_boxes();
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

 private:
  void on_window(const std::function<void()>& call);
  void post_to_window(std::function<void()> call);
  // The widget of a control; a name the window does not have is a fault of the window port.
  QWidget* control(Control control);

  QPointer<MainWindow> window_;
  // The edit boxes' texts as the window last showed them, so a worker reads them without waiting for the
  // window's thread (a worker may hold a table's lock that the window needs). Fixed after watch.
  struct EditText {
    std::atomic<std::uint64_t> generation{0};
    std::mutex mutex;
    std::string text;
  };
  std::map<std::string, std::unique_ptr<EditText>> edits_;
  QString last_save_name_;
};

}  // namespace yanzhou
