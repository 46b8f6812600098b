#pragma once
// What the seller was working with, kept between starts: the keyword boxes and word lists, the period,
// device and delay choices, and the folder of the last export, and whether the keyword history is kept.
// Nothing secret is kept (no cookie, no token, no login). Changes are written a moment after they are made,
// so a crash loses little.

#include <QObject>
#include <QSettings>
#include <QString>
#include <QTimer>

#include <memory>

class QWidget;

namespace yanzhou {

class WorkMemory : public QObject {
 public:
  // Fills the window's boxes and choices from `settings` and keeps them there from now on; without
  // settings, only the export folder is remembered, for this run. Goes before the window's controls do
  // (it writes what is due from them when it goes).
  WorkMemory(QWidget* window, std::unique_ptr<QSettings> settings);
  ~WorkMemory() override;

  // Where the next export dialog starts: the last export's folder while it exists, else `fallback`.
  QString export_folder(const QString& fallback) const;
  void remember_export(const QString& file_path);
  // The seller's setting "记录关键词历史" (on until turned off).
  bool keeps_history() const { return keeps_history_; }
  void set_keeps_history(bool on);

 private:
  void restore();
  void save();

  QWidget* window_;
  std::unique_ptr<QSettings> settings_;
  QString export_folder_;
  bool keeps_history_ = true;
  QTimer save_timer_;
};

}  // namespace yanzhou
