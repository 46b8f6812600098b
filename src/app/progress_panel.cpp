/*
 * Builds one hidden row per job kind (caption, bar, detail label) in a scrolling list, then polls
 * the job control on a timer and shows, fills or hides each row from its run's figures. The runs
 * never call the panel: it only reads their progress, so a slow repaint never holds a run back.
 * Each row's widgets get object names built from the kind's caption, so they can be found by name.
 */
#include "app/progress_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace yanzhou {
namespace {

// Each job kind's caption, used as the row's label and in its widgets' object names; a value
// outside the switch gives an empty caption.
const char* caption_of(JobKind kind) {
  switch (kind) {
    case JobKind::market:
      return "市场行情";
    case JobKind::related_word:
      return "直通车衍生词";
    case JobKind::network:
      return "关键词批量查询";
    case JobKind::area:
      return "地域透视";
    case JobKind::market_screening:
      return "筛选商品数据";
    case JobKind::derived_screening:
      return "衍生词筛选";
    case JobKind::integration:
      return "宝贝关键词整合";
    case JobKind::order:
      return "订单导入";
    case JobKind::derived_dedupe:
      return "衍生词去重";
    case JobKind::export_rows:
      return "导出到表格";
  }
  return "";
}

}  // namespace

ProgressPanel::ProgressPanel(JobControl& jobs, QWidget* parent) : QWidget(parent), jobs_(jobs) {
  setObjectName(QStringLiteral("进度区"));
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget(scroll);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);
  // `rows_` is indexed by the job kind's value, so the kinds must run from 0 to kJobKinds - 1.
  // Every row starts hidden and only `refresh` shows it.
  for (int k = 0; k < kJobKinds; ++k) {
    Row& row = rows_[k];
    const QString caption = QString::fromUtf8(caption_of(static_cast<JobKind>(k)));
    row.row = new QWidget(list);
    row.row->setObjectName("进度" + caption);
    auto* line = new QHBoxLayout(row.row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(caption, row.row);
    name->setFixedWidth(96);
    row.bar = new QProgressBar(row.row);
    row.bar->setObjectName("进度条" + caption);
    // Value over maximum, e.g. "12/40".
    row.bar->setFormat(QStringLiteral("%v/%m"));
    row.bar->setFixedHeight(20);
    row.detail = new QLabel(row.row);
    row.detail->setObjectName("进度说明" + caption);
    row.detail->setFixedWidth(150);
    line->addWidget(name);
    line->addWidget(row.bar, 1);
    line->addWidget(row.detail);
    rows->addWidget(row.row);
    row.row->hide();
  }
  rows->addStretch(1);
  scroll->setWidget(list);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);

  // Four refreshes a second, running for the panel's whole life even when no row is shown.
  timer_.setInterval(250);
  connect(&timer_, &QTimer::timeout, this, &ProgressPanel::refresh);
  timer_.start();
}

QString ProgressPanel::duration_text(double seconds) {
  // Rounded to whole seconds, negatives clamped to 0. E.g. 200.4 gives 200, written "3分20秒"; 65
  // gives "1分05秒" with the seconds padded to two digits; 3725 gives "1小时2分" and drops the seconds.
  const long whole = std::lround(std::max(0.0, seconds));
  if (whole >= 3600) return QStringLiteral("%1小时%2分").arg(whole / 3600).arg(whole % 3600 / 60);
  if (whole >= 60) return QStringLiteral("%1分%2秒").arg(whole / 60).arg(whole % 60, 2, 10, QChar('0'));
  return QStringLiteral("%1秒").arg(whole);
}

void ProgressPanel::refresh() {
  for (int k = 0; k < kJobKinds; ++k) {
    Row& row = rows_[k];
    const RunProgress::Figures figures = jobs_.progress(static_cast<JobKind>(k)).figures();
    // A kind that never started stays hidden; an ended run stays for kShownAfterEnd (5 s) after
    // its end.
    const bool shown = figures.going || (figures.started && figures.seconds_since_end < kShownAfterEnd);
    row.row->setVisible(shown);
    if (!shown) continue;
    // QProgressBar takes ints, so the size_t counts are clamped to the int range first.
    const auto total = static_cast<int>(std::min<std::size_t>(figures.total, INT32_MAX));
    const auto done = static_cast<int>(std::min<std::size_t>(figures.done, INT32_MAX));
    if (total > 0) {
      row.bar->setRange(0, total);
      // Capped so a done count past the total never overshoots the bar.
      row.bar->setValue(std::min(done, total));
    } else {
      row.bar->setRange(0, figures.going ? 0 : 1);  // an unknown total: a busy bar while it goes
      // Once an ended run has no total, a range of 0..1 at 1 shows a full bar.
      row.bar->setValue(figures.going ? 0 : 1);
    }
    QString detail;
    // Priority: the ended run's time first, then a pause's countdown, then the estimate from the
    // pace, then a plain busy word.
    if (!figures.going) {
      detail = "已结束 用时" + duration_text(figures.seconds_going);
    } else if (figures.wait_seconds_left > 0) {
      // Rounded up so a pause with 0.2 s left reads "1秒", not "0秒".
      detail = "等待 " + duration_text(std::ceil(figures.wait_seconds_left));
    } else if (const double left = RunProgress::seconds_left(figures); left >= 0) {
      detail = "剩余约 " + duration_text(left);
    } else {
      detail = QStringLiteral("进行中");
    }
    row.detail->setText(detail);
  }
}

}  // namespace yanzhou
