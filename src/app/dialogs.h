#pragma once
// Message boxes and file dialogs behind one small wrapper, with a hook for tests: every message shown is
// kept, messages can be closed at once, and the next file or folder dialog can be answered in advance.
// Without a queued answer the real dialog shows.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace yanzhou {

class Dialogs {
 public:
  // A task-modal box with the caption "信息：" and an OK button; returns when it is closed.
  static void message(QWidget* parent, const QString& text);
  // The same box for a worker: shown without blocking the window, and `closed` (which the box holds)
  // is destroyed when the box goes away, by its OK or with its window.
  static void message_for_worker(QWidget* parent, const QString& text, std::shared_ptr<void> closed);
  // The save dialog of the exports: the types .xls (tab-separated text, the default), .xlsx and .csv,
  // the chosen type's extension added to a name without one; starting in `folder`, proposing `last_name`.
  static std::optional<QString> save_file(QWidget* parent, const QString& folder, const QString& last_name);
  // A question with 是 / 否; true for 是.
  static bool confirm(QWidget* parent, const QString& text);
  // A line of text asked for, starting as `initial`; nothing when cancelled.
  static std::optional<QString> ask_text(QWidget* parent, const QString& label, const QString& initial);
  // The save dialog of a picture: PNG, ".png" added to a name without an extension.
  static std::optional<QString> save_picture(QWidget* parent, const QString& folder);
  static std::optional<QString> open_file(QWidget* parent, const QString& filter);
  static std::optional<QString> choose_folder(QWidget* parent, const QString& title);

  // Test hooks.
  static void close_messages_at_once(bool on);
  static QStringList messages_shown();
  static QStringList questions_asked();  // the texts confirm asked
  static void forget_messages();
  static void queue_file_answer(std::optional<QString> answer);
  static void queue_confirm_answer(bool yes);
  static void queue_text_answer(std::optional<QString> answer);
};

}  // namespace yanzhou
