#pragma once
// The window model over the real widgets. Each call is carried out whole on the window's thread; a worker
// that calls it waits for that call alone.

#include <QPointer>
#include <QWidget>

#include <functional>

#include "collectors/window_model.h"

namespace yanzhou {

class MainWindow;

class QtWindowModel : public WindowModel {
 public:
  explicit QtWindowModel(MainWindow& window) : window_(&window) {}

  std::string text(const std::string& control) override;
  void set_text(const std::string& control, const std::string& text) override;
  int selected_index(const std::string& control) override;
  bool is_checked(const std::string& control) override;
  bool is_visible(const std::string& control) override;
  void set_visible(const std::string& control, bool visible) override;
  void set_width(const std::string& control, int width) override;
  void select_page(const std::string& page_set, int index) override;
  void show_message(const std::string& text) override;
  std::optional<std::string> save_file(const std::string& folder) override;
  std::optional<std::string> open_file(const std::string& filter) override;
  std::optional<std::string> choose_folder(const std::string& title) override;
  bool set_clipboard_text(const std::string& text) override;
  void open_address(const std::string& url) override;
  void close_window() override;
  ResultTable& table(const std::string& name) override;

 private:
  void on_window(const std::function<void()>& call);
  QWidget* control(const std::string& name);

  QPointer<MainWindow> window_;
  QString last_save_name_;
};

}  // namespace yanzhou
