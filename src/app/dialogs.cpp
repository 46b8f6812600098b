#include "app/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include <deque>
#include <mutex>

namespace yanzhou {
namespace {

struct Hooks {
  std::mutex mutex;
  bool close_at_once = false;
  QStringList messages;
  std::deque<std::optional<QString>> file_answers;
};

Hooks& hooks() {
  static Hooks instance;
  return instance;
}

// A queued answer for the next file dialog, if a test left one.
bool take_file_answer(std::optional<QString>& answer) {
  std::lock_guard lock(hooks().mutex);
  if (hooks().file_answers.empty()) return false;
  answer = hooks().file_answers.front();
  hooks().file_answers.pop_front();
  return true;
}

}  // namespace

void Dialogs::message(QWidget* parent, const QString& text) {
  {
    std::lock_guard lock(hooks().mutex);
    hooks().messages << text;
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
  QObject::connect(box, &QObject::destroyed, [closed = std::move(closed)] {});
  box->show();
}

std::optional<QString> Dialogs::save_file(QWidget* parent, const QString& folder, const QString& last_name) {
  std::optional<QString> answer;
  if (take_file_answer(answer)) return answer;
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("xls"));
  dialog.setDirectory(folder);
  if (!last_name.isEmpty()) dialog.selectFile(last_name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

std::optional<QString> Dialogs::open_file(QWidget* parent, const QString& filter) {
  std::optional<QString> answer;
  if (take_file_answer(answer)) return answer;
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

void Dialogs::close_messages_at_once(bool on) {
  std::lock_guard lock(hooks().mutex);
  hooks().close_at_once = on;
}

QStringList Dialogs::messages_shown() {
  std::lock_guard lock(hooks().mutex);
  return hooks().messages;
}

void Dialogs::forget_messages() {
  std::lock_guard lock(hooks().mutex);
  hooks().messages.clear();
}

void Dialogs::queue_file_answer(std::optional<QString> answer) {
  std::lock_guard lock(hooks().mutex);
  hooks().file_answers.push_back(std::move(answer));
}

}  // namespace yanzhou
