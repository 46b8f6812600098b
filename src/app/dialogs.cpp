/*
 * Shows the application's message boxes and its file, folder and text dialogs, each one first
 * consulting a single shared Hooks record that tests fill. Every message and every confirm
 * question is logged. When close_at_once is set, messages return right after logging and nothing
 * is shown. Confirm and text dialogs each pop the front of their own queue, while the save,
 * picture, open and folder dialogs share one file queue in the order they are called. The real
 * dialog shows only when its queue is empty, and one mutex guards every access to the record.
 */
#include "app/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <deque>
#include <mutex>

namespace yanzhou {
namespace {

// Test hook state, one instance for the process; each member is read or written only while mutex
// is held.
struct Hooks {
  std::mutex mutex;
  bool close_at_once = false;
  QStringList messages;
  QStringList questions;
  std::deque<std::optional<QString>> file_answers;
  std::deque<bool> confirm_answers;
  std::deque<std::optional<QString>> text_answers;
};

Hooks& hooks() {
  // A function-local static is built on first use, and its initialisation is thread-safe, so the
  // order of global construction does not matter.
  static Hooks instance;
  return instance;
}

// A queued answer for the next dialog of its kind, if a test left one.
template <class Answer>
bool take_answer(std::deque<Answer>& answers, Answer& answer) {
  // The lock is taken here, so a caller must not already hold it, because std::mutex is not
  // recursive; confirm releases its own lock before calling this.
  std::lock_guard lock(hooks().mutex);
  if (answers.empty()) return false;
  // A queued std::nullopt is handed back as well and reads to the caller as a cancelled dialog.
  answer = answers.front();
  answers.pop_front();
  return true;
}

bool take_file_answer(std::optional<QString>& answer) {
  return take_answer(hooks().file_answers, answer);
}

}  // namespace

void Dialogs::message(QWidget* parent, const QString& text) {
  {
    std::lock_guard lock(hooks().mutex);
    hooks().messages << text;
    // The lock ends with this block, before the box runs its own event loop, so other threads are
    // not kept waiting while it is open.
    if (hooks().close_at_once) return;
  }
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("信息："), text, QMessageBox::Ok, parent);
  box.setWindowModality(Qt::WindowModal);
  box.exec();
}

void Dialogs::message_for_worker(QWidget* parent, const QString& text, std::shared_ptr<void> closed) {
  {
    std::lock_guard lock(hooks().mutex);
    hooks().messages << text;
    if (hooks().close_at_once) return;
  }
  auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("信息："), text, QMessageBox::Ok, parent);
  box->setObjectName(QStringLiteral("worker_message"));
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The lambda does nothing but hold its copy of closed. Qt drops the connection, and with it this
  // copy, when the box is destroyed, so whoever holds the last reference learns that the box is
  // gone.
  QObject::connect(box, &QObject::destroyed, [closed = std::move(closed)] {});
  box->show();
}

std::optional<QString> Dialogs::save_file(QWidget* parent, const QString& folder, const QString& last_name) {
  std::optional<QString> answer;
  if (take_file_answer(answer)) return answer;
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The tab-separated text first, as before; the choice of type also sets the extension added.
  const QStringList filters = {QStringLiteral("表格文本 (*.xls)"), QStringLiteral("Excel 工作簿 (*.xlsx)"),
                               QStringLiteral("CSV UTF-8 (*.csv)")};
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(QStringLiteral("xls"));
  // Picking a type rewrites the suffix from its pattern: for "CSV UTF-8 (*.csv)" the text after
  // "*." is "csv)", and chopping the last character leaves "csv".
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    const qsizetype star = filter.indexOf(QStringLiteral("*."));
    if (star >= 0) dialog.setDefaultSuffix(filter.mid(star + 2).chopped(1));
  });
  dialog.setDirectory(folder);
  if (!last_name.isEmpty()) dialog.selectFile(last_name);
  // Cancelling, or accepting with no file selected, gives nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

std::optional<QString> Dialogs::save_picture(QWidget* parent, const QString& folder) {
  std::optional<QString> answer;
  if (take_file_answer(answer)) return answer;
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("PNG 图片 (*.png)"));
  dialog.setDefaultSuffix(QStringLiteral("png"));
  dialog.setDirectory(folder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

bool Dialogs::confirm(QWidget* parent, const QString& text) {
  {
    std::lock_guard lock(hooks().mutex);
    hooks().questions.append(text);
  }
  bool yes = false;
  // The question is logged even when a queued answer replies; otherwise the box defaults to 否, so
  // Enter alone answers no.
  if (take_answer(hooks().confirm_answers, yes)) return yes;
  QMessageBox box(QMessageBox::Question, QStringLiteral("信息："), text, QMessageBox::Yes | QMessageBox::No,
                  parent);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
  box.button(QMessageBox::No)->setText(QStringLiteral("否"));
  box.setDefaultButton(QMessageBox::No);
  box.setWindowModality(Qt::WindowModal);
  return box.exec() == QMessageBox::Yes;
}

std::optional<QString> Dialogs::ask_text(QWidget* parent, const QString& label, const QString& initial) {
  std::optional<QString> answer;
  if (take_answer(hooks().text_answers, answer)) return answer;
  bool ok = false;
  QString text =
      QInputDialog::getText(parent, QStringLiteral("信息："), label, QLineEdit::Normal, initial, &ok);
  if (!ok) return std::nullopt;
  return text;
}

std::optional<QString> Dialogs::open_file(QWidget* parent, const QString& filter) {
  std::optional<QString> answer;
  if (take_file_answer(answer)) return answer;
  // An empty name from the standard dialog is taken as a cancel.
  QString name = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QString> Dialogs::choose_folder(QWidget* parent, const QString& title) {
  std::optional<QString> answer;
  if (take_file_answer(answer)) return answer;
  QString folder = QFileDialog::getExistingDirectory(parent, title);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

// Only message and message_for_worker obey this switch; confirm still shows its box or takes a
// queued answer.
void Dialogs::close_messages_at_once(bool on) {
  std::lock_guard lock(hooks().mutex);
  hooks().close_at_once = on;
}

QStringList Dialogs::messages_shown() {
  std::lock_guard lock(hooks().mutex);
  return hooks().messages;
}

QStringList Dialogs::questions_asked() {
  std::lock_guard lock(hooks().mutex);
  return hooks().questions;
}

// Clears both logs but leaves the queued answers and the close_at_once switch as they are.
void Dialogs::forget_messages() {
  std::lock_guard lock(hooks().mutex);
  hooks().messages.clear();
  hooks().questions.clear();
}

void Dialogs::queue_file_answer(std::optional<QString> answer) {
  std::lock_guard lock(hooks().mutex);
  hooks().file_answers.push_back(std::move(answer));
}

void Dialogs::queue_confirm_answer(bool yes) {
  std::lock_guard lock(hooks().mutex);
  hooks().confirm_answers.push_back(yes);
}

void Dialogs::queue_text_answer(std::optional<QString> answer) {
  std::lock_guard lock(hooks().mutex);
  hooks().text_answers.push_back(std::move(answer));
}

}  // namespace yanzhou
