/*
 * Keeps a window's keyword boxes and drop-down choices between runs in QSettings. The constructor
 * restores them, and each later edit restarts a 500 ms single-shot timer whose timeout saves every
 * box and choice at once. The destructor writes any save still pending. The export folder and the
 * history flag are written and synced the moment they change.
 */
#include "app/work_memory.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QWidget>

#include "jobs/controls/area_page.h"
#include "jobs/controls/derived_words_page.h"
#include "jobs/controls/keyword_query_page.h"
#include "jobs/controls/market_page.h"

namespace yanzhou {
namespace {

// Controls are looked up by object name at each use, so one missing from the window is skipped.
constexpr Control kBoxes[] = {controls::market::kKeywords,  controls::market::kDeleteWords,
                              controls::area::kKeywords,    controls::keyword_query::kKeywords,
                              controls::derived::kKeywords, controls::derived::kWordList};
constexpr Control kChoices[] = {
    controls::market::kDelay,        controls::market::kPeriod,  controls::market::kDevice,
    controls::area::kPeriod,         controls::area::kDelay,     controls::keyword_query::kPeriod,
    controls::keyword_query::kDelay, controls::derived::kPeriod, controls::derived::kDelay};
// A box holding more than this is not kept (a pasted list of a million words would slow every start).
constexpr qsizetype kMaxKeptText = 4 << 20;
constexpr const char* kExportFolderKey = "export/folder";
constexpr const char* kKeepsHistoryKey = "history/enabled";

QString box_key(Control control) {
  return "boxes/" + QString::fromStdString(control.str());
}

QString choice_key(Control control) {
  return "choices/" + QString::fromStdString(control.str());
}

template <class Widget>
Widget* find(QWidget* window, Control control) {
  return window->findChild<Widget*>(QString::fromStdString(control.str()));
}

}  // namespace

// Without settings it returns before restoring or wiring the timer, so nothing is read or written.
// Restore runs before the signals are connected, so filling the boxes does not itself schedule a
// save.
WorkMemory::WorkMemory(QWidget* window, std::unique_ptr<QSettings> settings)
    : window_(window), settings_(std::move(settings)) {
  if (!settings_) return;
  restore();
  save_timer_.setSingleShot(true);
  save_timer_.setInterval(500);
  connect(&save_timer_, &QTimer::timeout, this, &WorkMemory::save);
  // Each change restarts the timer, so a burst of typing is written once, 500 ms after the last
  // change.
  auto later = [this] { save_timer_.start(); };
  for (Control control : kBoxes) {
    if (auto* box = find<QPlainTextEdit>(window_, control))
      connect(box, &QPlainTextEdit::textChanged, this, later);
  }
  for (Control control : kChoices) {
    if (auto* choice = find<QComboBox>(window_, control))
      connect(choice, &QComboBox::currentIndexChanged, this, later);
  }
}

WorkMemory::~WorkMemory() {
  if (settings_ && save_timer_.isActive()) save();
}

QString WorkMemory::export_folder(const QString& fallback) const {
  // Falls back when nothing was remembered or the folder no longer exists.
  return !export_folder_.isEmpty() && QDir(export_folder_).exists() ? export_folder_ : fallback;
}

void WorkMemory::set_keeps_history(bool on) {
  keeps_history_ = on;
  if (settings_) {
    settings_->setValue(kKeepsHistoryKey, on);
    settings_->sync();
  }
}

void WorkMemory::remember_export(const QString& file_path) {
  export_folder_ = QFileInfo(file_path).absolutePath();
  if (settings_) {
    settings_->setValue(kExportFolderKey, export_folder_);
    settings_->sync();
  }
}

void WorkMemory::restore() {
  for (Control control : kBoxes) {
    const QVariant text = settings_->value(box_key(control));
    // Only a stored key is applied, so a box saved empty comes back empty, while one never saved
    // keeps its built text.
    if (auto* box = find<QPlainTextEdit>(window_, control); box && text.isValid())
      box->setPlainText(text.toString());
  }
  for (Control control : kChoices) {
    auto* choice = find<QComboBox>(window_, control);
    bool ok = false;
    const int index = settings_->value(choice_key(control)).toInt(&ok);
    // A missing, non-numeric or out-of-range index leaves the built selection.
    if (choice && ok && index >= 0 && index < choice->count()) choice->setCurrentIndex(index);
  }
  export_folder_ = settings_->value(kExportFolderKey).toString();
  keeps_history_ = settings_->value(kKeepsHistoryKey, true).toBool();
}

void WorkMemory::save() {
  for (Control control : kBoxes) {
    if (auto* box = find<QPlainTextEdit>(window_, control)) {
      const QString text = box->toPlainText();
      // The limit 4 << 20 is 4,194,304 UTF-16 units. A larger box has its stored key removed, so
      // the next start leaves that box as built.
      if (text.size() <= kMaxKeptText)
        settings_->setValue(box_key(control), text);
      else
        settings_->remove(box_key(control));
    }
  }
  for (Control control : kChoices) {
    if (auto* choice = find<QComboBox>(window_, control))
      settings_->setValue(choice_key(control), choice->currentIndex());
  }
  settings_->sync();
}

}  // namespace yanzhou
