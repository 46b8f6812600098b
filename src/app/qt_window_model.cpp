/*
 * Carries out the window model's calls on the Qt widgets of a MainWindow, each control found by
 * its object name. A call made on the window's thread runs at once. A worker's reads and dialogs
 * go through a blocking queued call, while its setters are only posted. Both pass through the
 * window's event queue in order, so a later blocking call finds every earlier posted one done.
 * `watch_edit_boxes` keeps a copy of each edit box's text in `edits_`, so `text` reads a box under
 * a mutex without the window's thread. `window_` is a QPointer: once the window is destroyed,
 * calls made through `on_window` or `post_to_window` return quietly with their defaults.
 */
#include "app/qt_window_model.h"

#include "app/control_fit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTabWidget>
#include <QThread>
#include <QUrl>
#include <QWebEngineView>

#include <future>
#include <memory>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/responsive_call.h"
#include "base/text.h"
#include "jobs/window_port_rules.h"

namespace yanzhou {
namespace {

QString q(const std::string& text) {
  return QString::fromStdString(text);
}

// The text of an edit box as the logic reads it (the lines of a multi-line box end in CR LF); nothing for
// other controls.
std::optional<QString> edit_box_text(QWidget* widget) {
  // A multi-line box's "a\nb" is read as "a\r\nb"; `set_text` turns it back.
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->text();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
    return edit->toPlainText().replace('\n', QStringLiteral("\r\n"));
  return std::nullopt;
}

}  // namespace

void QtWindowModel::on_window(const std::function<void()>& call) {
  if (!window_) return;  // the window is gone: the program is ending
  if (QThread::currentThread() == window_->thread()) {
    call();
  } else {
    if (!check_may_wait_for_window("a call to the window")) return;  // it would wait for ever
    // The worker waits until the window's thread has run `call`, so the lambdas below may capture
    // the caller's locals by reference.
    QMetaObject::invokeMethod(window_, call, Qt::BlockingQueuedConnection);
  }
}

void QtWindowModel::post_to_window(std::function<void()> call) {
  if (!window_) return;
  if (QThread::currentThread() == window_->thread()) {
    call();
  } else {
    // The caller returns at once, so posted lambdas capture their values by copy.
    QMetaObject::invokeMethod(window_, std::move(call), Qt::QueuedConnection);
  }
}

QWidget* QtWindowModel::control(Control name) {
  if (!window_) return nullptr;
  // Searches every descendant by object name. When a name is missing the fault is reported and
  // nullptr returned; the callers' qobject_cast of nullptr gives null, so they do nothing.
  auto* widget = window_->findChild<QWidget*>(q(name.str()));
  if (!widget) report_window_port_fault("no control named " + name.str());
  return widget;
}

std::string QtWindowModel::text(Control name) {
  // Edit boxes are read from the copy without touching the window's thread. Every other control is
  // read on it.
  if (auto edit = edits_.find(name.str()); edit != edits_.end()) {
    std::lock_guard lock(edit->second->mutex);
    return edit->second->text;
  }
  QString value;
  // Checked in this order: edit box, label, button, group title, browser address. Any other widget
  // gives an empty string.
  on_window([&] {
    QWidget* widget = control(name);
    if (std::optional<QString> edit = edit_box_text(widget)) {
      value = *edit;
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      value = label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      value = button->text();
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      value = group->title();
    } else if (auto* browser = qobject_cast<QWebEngineView*>(widget)) {
      value = browser->url().toString();
    }
  });
  return value.toStdString();
}

void QtWindowModel::set_text(Control name, const std::string& text) {
  // The value is captured by copy and the lambda is mutable, because the plain-text branch
  // rewrites it in place.
  auto write = [this, name, value = q(text)]() mutable {
    QWidget* widget = control(name);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
      line->setText(value);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
      // Reverses the CR LF that `edit_box_text` adds.
      edit->setPlainText(value.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      button->setText(value);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      group->setTitle(value);
    } else if (auto* browser = qobject_cast<QWebEngineView*>(widget)) {
      browser->setUrl(QUrl(value));  // a browser's text is its address
    }
  };
  // An edit box's text is read back from the copy the window keeps, which the write updates: a worker
  // waits for that write. Any other text is posted; a later call that waits comes after it all the same.
  if (is_edit_box(name)) {
    // Waiting here means the box's textChanged handler has updated the copy before a following
    // `text` reads it back.
    on_window(write);
  } else {
    post_to_window(write);
  }
}

std::uint64_t QtWindowModel::text_generation(Control control) {
  check_control(control);
  auto it = edits_.find(control.str());
  // 0 for a control that is no edit box. For an edit box the count grows by one with each change,
  // so two readings that differ mean the box changed between them.
  return it == edits_.end() ? 0 : it->second->generation.load();
}

void QtWindowModel::watch_edit_boxes() {
  // Every QLineEdit and QPlainTextEdit under the window gets an entry, keyed by its object name.
  for (QWidget* widget : window_->findChildren<QWidget*>()) {
    auto* line = qobject_cast<QLineEdit*>(widget);
    auto* edit = qobject_cast<QPlainTextEdit*>(widget);
    if (!line && !edit) continue;
    auto& entry = edits_[widget->objectName().toStdString()];
    entry = std::make_unique<EditText>();
    // The raw pointer stays valid because `edits_` is fixed after this. The widget is the
    // connection's context, so the connection ends with the widget.
    auto update = [raw = entry.get(), widget] {
      // The text is built before locking, so the lock covers only the store.
      std::string text = edit_box_text(widget)->toStdString();
      std::lock_guard lock(raw->mutex);
      raw->text = std::move(text);
      ++raw->generation;
    };
    // The first fill, so every box's generation starts at 1.
    update();
    if (line) QObject::connect(line, &QLineEdit::textChanged, line, update);
    if (edit) QObject::connect(edit, &QPlainTextEdit::textChanged, edit, update);
  }
}

int QtWindowModel::selected_index(Control name) {
  // Stays -1 when the control is no combo box or the window is gone.
  int index = -1;
  on_window([&] {
    if (auto* combo = qobject_cast<QComboBox*>(control(name))) index = combo->currentIndex();
  });
  return index;
}

bool QtWindowModel::is_checked(Control name) {
  bool checked = false;
  on_window([&] {
    if (auto* button = qobject_cast<QAbstractButton*>(control(name))) checked = button->isChecked();
  });
  return checked;
}

bool QtWindowModel::is_visible(Control name) {
  bool visible = false;
  on_window([&] {
    // `!isHidden` counts a control as visible when it was not hidden itself, even if its page or
    // the window is not on screen now.
    if (QWidget* widget = control(name)) visible = !widget->isHidden();
  });
  return visible;
}

void QtWindowModel::set_visible(Control name, bool visible) {
  post_to_window([this, name, visible] {
    if (QWidget* widget = control(name)) widget->setVisible(visible);
  });
}

void QtWindowModel::set_width(Control name, int width) {
  post_to_window([this, name, width] {
    if (QWidget* widget = control(name)) set_placed_width(widget, width);
  });
}

void QtWindowModel::select_page(Control page_set, int index) {
  post_to_window([this, page_set, index] {
    if (auto* pages = qobject_cast<QTabWidget*>(control(page_set))) pages->setCurrentIndex(index);
  });
}

void QtWindowModel::show_message(const std::string& text) {
  if (!window_) return;
  // On the window's thread, or on a thread of `call_keeping_window_live` whose waiting loop serves
  // it, the message is an ordinary box shown through `on_window`.
  if (QThread::currentThread() == window_->thread() || acting_for_window) {
    on_window([&] { Dialogs::message(window_, q(text)); });
    return;
  }
  // A worker's message blocks that worker only: the box shows without blocking the window, and the worker
  // waits until the box is gone. Whoever drops the last hold of `closed` (the box, or the queued call when
  // the window went away first) wakes it.
  if (!check_may_wait_for_window("show_message")) return;
  std::promise<void> woken;
  std::future<void> done = woken.get_future();
  // A null pointer with a deleter: the deleter still runs when the last copy is dropped, and sets
  // the promise. `woken` is captured by reference, which holds because this function waits below
  // until then.
  std::shared_ptr<void> closed(nullptr, [&woken](void*) { woken.set_value(); });
  QMetaObject::invokeMethod(
      window_,
      [this, text = q(text), closed = std::move(closed)]() mutable {
        Dialogs::message_for_worker(window_, text, std::move(closed));
      },
      Qt::QueuedConnection);
  done.wait();
}

std::optional<std::string> QtWindowModel::save_file(const std::string& folder) {
  std::optional<std::string> chosen;
  on_window([&] {
    std::optional<QString> name = Dialogs::save_file(window_, q(folder), last_save_name_);
    if (!name) return;
    last_save_name_ = *name;  // proposed again by the next export, from whichever table
    chosen = name->toStdString();
  });
  return chosen;
}

std::optional<std::string> QtWindowModel::open_file(const std::string& filter) {
  std::optional<std::string> chosen;
  on_window([&] {
    if (std::optional<QString> name = Dialogs::open_file(window_, q(filter))) chosen = name->toStdString();
  });
  return chosen;
}

std::optional<std::string> QtWindowModel::choose_folder(const std::string& title) {
  std::optional<std::string> chosen;
  on_window([&] {
    if (std::optional<QString> folder = Dialogs::choose_folder(window_, q(title)))
      chosen = folder->toStdString();
  });
  return chosen;
}

bool QtWindowModel::set_clipboard_text(const std::string& text) {
  bool written = false;
  on_window([&] {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    clipboard->setText(q(text));
    written = clipboard->text() == q(text);  // another program holding the clipboard leaves it unchanged
  });
  return written;
}

void QtWindowModel::open_address(const std::string& url) {
  if (!is_web_address(url)) return;  // never a local file or program
  on_window([&] { QDesktopServices::openUrl(QUrl(q(url), QUrl::StrictMode)); });
}

void QtWindowModel::show_check_page(LoginService service, const std::string& address) {
  // Runs on the window's thread through the window's own `show_check_page`.
  on_window([&] { window_->show_check_page(service, address); });
}

void QtWindowModel::close_window() {
  on_window([&] { window_->close(); });
}

ResultTable& QtWindowModel::table(Control name) {
  // Does not go through `on_window`, so a worker gets the table without waiting for the window's
  // thread.
  return window_->table(name.str());
}

}  // namespace yanzhou
