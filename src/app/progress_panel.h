#pragma once
// The progress of every run beside the status label: one row per run going (or just ended) with its name,
// a bar of done / total and the time left by its pace so far, or the countdown of the pause it waits in.
// The rows are refreshed from the runs' progress a few times a second: a run never waits for them.

#include <QTimer>
#include <QWidget>

#include "jobs/job_control.h"

class QLabel;
class QProgressBar;

namespace yanzhou {

class ProgressPanel : public QWidget {
 public:
  ProgressPanel(JobControl& jobs, QWidget* parent);

  // How long a row stays after its run ended.
  static constexpr double kShownAfterEnd = 5.0;

  // "3分20秒", "45秒": a duration as the panel writes it.
  static QString duration_text(double seconds);

 private:
  struct Row {
    QWidget* row = nullptr;
    QProgressBar* bar = nullptr;
    QLabel* detail = nullptr;
  };
  void refresh();

  JobControl& jobs_;
  Row rows_[kJobKinds];
  QTimer timer_;
};

}  // namespace yanzhou
