/*
 * Runs the keyword history window: a source box, a keyword field and a figure choice above tabs
 * that hold a trend chart, the keyword's records and the source's latest change. Choosing a source
 * rebuilds both result tables and their pages, because their columns depend on the source, and
 * then refreshes. refresh reads the database once through read_history while the window stays
 * responsive. It then refills both tables, redraws the chart from the trend lines and writes a
 * caption with counts or the reason for failure. The window owns the tables through records_ and
 * changes_, and the views are always deleted before the tables they show.
 */
#include "app/history_window.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

#include "app/dialogs.h"
#include "app/history_tables.h"
#include "app/responsive_call.h"
#include "app/result_table_view.h"
#include "tables/spreadsheet_export.h"
#include "tables/table_export.h"
#include "tables/table_snapshot.h"

namespace yanzhou {

namespace {

// What one reading of the database gives the window.
struct HistoryRead {
  std::vector<HistoryEntry> entries;
  std::vector<ChangeRow> changes;
  std::string failure;  // the reason nothing could be read
};

// Each step that fails stops the read and puts its detail in failure, keeping whatever was read
// before it. An empty keyword skips the records, and a source with no run yet returns with no
// changes.
HistoryRead read_history(KeywordHistory& history, HistorySource source, const std::string& keyword,
                         std::size_t figure) {
  HistoryRead read;
  Result<std::unique_ptr<HistoryDatabase>, HistoryFailure> opened = history.open();
  if (!opened) {
    read.failure = opened.fault().detail;
    return read;
  }
  // The database lives only as long as opened, until this function returns; nothing read from it
  // is kept by reference.
  HistoryDatabase& database = **opened;
  if (!keyword.empty()) {
    auto entries = keyword_history(database, source, keyword);
    if (!entries) {
      read.failure = entries.fault().detail;
      return read;
    }
    read.entries = std::move(*entries);
  }
  auto run = last_run(database, source);
  if (!run) {
    read.failure = run.fault().detail;
    return read;
  }
  if (!*run) return read;  // nothing collected from this source yet
  auto changes = run_changes(database, **run, figure);
  if (!changes) {
    read.failure = changes.fault().detail;
    return read;
  }
  read.changes = std::move(*changes);
  return read;
}

qint64 day_msecs(const std::string& day) {
  const QDate date = QDate::fromString(QString::fromStdString(day), Qt::ISODate);
  // Noon, local time: the axis shows local dates, and no change of clocks moves a point to another day.
  return QDateTime(date, QTime(12, 0)).toMSecsSinceEpoch();
}

QString change_caption(const std::vector<ChangeRow>& changes) {
  // Counts are indexed by the numeric value of HistoryChange, and the caption reads them in the
  // order 上升, 下降, 持平, 新词, 消失.
  std::array<int, 5> counts{};
  for (const ChangeRow& row : changes) ++counts[static_cast<std::size_t>(row.change)];
  return QStringLiteral("最近一次采集与上次相比：上升 %1，下降 %2，持平 %3，新词 %4，消失 %5")
      .arg(counts[0])
      .arg(counts[1])
      .arg(counts[2])
      .arg(counts[3])
      .arg(counts[4]);
}

}  // namespace

HistoryWindow::HistoryWindow(KeywordHistory& history, QWidget* parent) : QDialog(parent), history_(history) {
  setObjectName(QStringLiteral("关键词历史"));
  setWindowTitle(QStringLiteral("关键词历史"));
  resize(960, 620);
  auto* layout = new QVBoxLayout(this);
  build_controls(layout);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("历史页面"));
  chart_ = new QChartView(this);
  chart_->setObjectName(QStringLiteral("历史图表"));
  chart_->setRenderHint(QPainter::Antialiasing);
  tabs_->addTab(chart_, QStringLiteral("趋势图"));
  layout->addWidget(tabs_, 1);
  // source_changed needs tabs_, chart_ and the controls to exist, so it runs last; it also makes
  // the tables and performs the first read.
  source_changed();
}

// The member unique_ptrs are destroyed only after this body, so records_ and changes_ are still
// alive while their views are deleted here.
HistoryWindow::~HistoryWindow() {
  // The views go before the tables they show.
  delete records_view_;
  delete changes_view_;
}

void HistoryWindow::build_controls(QVBoxLayout* layout) {
  auto* controls = new QHBoxLayout;
  source_ = new QComboBox(this);
  source_->setObjectName(QStringLiteral("历史来源"));
  for (const HistorySourceInfo& info : history_sources()) source_->addItem(QString::fromUtf8(info.title));
  keyword_ = new QLineEdit(this);
  keyword_->setObjectName(QStringLiteral("历史关键词"));
  keyword_->setPlaceholderText(QStringLiteral("关键词"));
  auto* look = new QPushButton(QStringLiteral("查看"), this);
  look->setObjectName(QStringLiteral("历史查看"));
  figure_ = new QComboBox(this);
  figure_->setObjectName(QStringLiteral("历史指标"));
  auto* save = new QPushButton(QStringLiteral("保存为图片"), this);
  save->setObjectName(QStringLiteral("历史图表保存"));
  controls->addWidget(new QLabel(QStringLiteral("来源"), this));
  controls->addWidget(source_);
  controls->addWidget(keyword_, 1);
  controls->addWidget(look);
  controls->addWidget(new QLabel(QStringLiteral("指标"), this));
  controls->addWidget(figure_);
  controls->addWidget(save);
  layout->addLayout(controls);
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("历史说明"));
  layout->addWidget(caption_);

  // Only a change of source rebuilds the tables; a figure choice, the look button or Enter in the
  // keyword field only reads again.
  connect(source_, &QComboBox::currentIndexChanged, this, &HistoryWindow::source_changed);
  connect(figure_, &QComboBox::activated, this, &HistoryWindow::refresh);
  connect(look, &QPushButton::clicked, this, &HistoryWindow::refresh);
  connect(keyword_, &QLineEdit::returnPressed, this, &HistoryWindow::refresh);
  // The save dialog starts in the user's pictures folder; a cancel shows no message at all.
  connect(save, &QPushButton::clicked, this, [this] {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (std::optional<QString> path = Dialogs::save_picture(this, pictures))
      Dialogs::message(this, save_picture(*path) ? QStringLiteral("保存成功") : QStringLiteral("保存失败"));
  });
}

HistorySource HistoryWindow::source() const {
  // An empty box gives index -1, which is read as the first source.
  const int index = std::max(0, source_->currentIndex());
  return history_sources()[static_cast<std::size_t>(index)].source;
}

QWidget* HistoryWindow::table_page(ResultTableView*& view, ResultTable& table, const QString& export_name) {
  auto* page = new QWidget(tabs_);
  auto* layout = new QVBoxLayout(page);
  view = new ResultTableView(table, page);
  view->setObjectName(QString::fromStdString(table.name()));
  auto* save = new QPushButton(QStringLiteral("导出到表格"), page);
  save->setObjectName(export_name);
  layout->addWidget(view, 1);
  layout->addWidget(save, 0, Qt::AlignRight);
  // Both lambdas hold a reference to the table, so a page must be deleted before its table is
  // replaced, as source_changed does.
  connect(save, &QPushButton::clicked, this, [this, &table] { export_table(table); });
  // A click on a title sorts by it, the other way at the next click.
  connect(view, &ResultTableView::headerClicked, this,
          [&table, ascending = true, last = -1](int column) mutable {
            const std::optional<SortKind> kind = history_sort_kind(table, column);
            if (!kind) return;
            // Clicking the same column again flips the order; a new column starts ascending for
            // dates and text and descending for numbers.
            ascending = column == last ? !ascending : *kind != SortKind::number;
            last = column;
            SortOptions options;
            options.kind = *kind;
            options.ascending = ascending;
            sort_table(table, column, options);
          });
  return page;
}

void HistoryWindow::source_changed() {
  const HistorySource chosen = source();
  const std::vector<std::string> titles = figure_titles(chosen);
  figure_->clear();
  for (const std::string& title : titles) figure_->addItem(QString::fromStdString(title));
  const std::size_t compared = history_source_info(chosen).compared_figure;
  figure_->setCurrentIndex(static_cast<int>(compared));
  // The tables' columns follow the source: they are made anew, their views first gone.
  while (tabs_->count() > 1) {
    QWidget* page = tabs_->widget(1);
    tabs_->removeTab(1);
    delete page;
  }
  records_ = make_records_table(chosen);
  // compared_figure must index one of the source's figure titles, because titles is read at that
  // position.
  changes_ = make_change_table(chosen, titles[compared]);
  tabs_->addTab(table_page(records_view_, *records_, QStringLiteral("历史记录导出")),
                QStringLiteral("历史记录"));
  tabs_->addTab(table_page(changes_view_, *changes_, QStringLiteral("历史变化导出")),
                QStringLiteral("最近一次变化"));
  refresh();
}

void HistoryWindow::show_keyword(HistorySource source, const QString& keyword) {
  keyword_->setText(keyword.trimmed());
  const auto& sources = history_sources();
  const auto at = std::find_if(sources.begin(), sources.end(),
                               [&](const HistorySourceInfo& info) { return info.source == source; });
  // The keyword is set first, so the read that the source change triggers already uses it.
  const int index = static_cast<int>(at - sources.begin());
  if (index != source_->currentIndex())
    source_->setCurrentIndex(index);  // reads through source_changed
  else
    refresh();
  // Always ends on the trend chart page, whichever tab was open before.
  tabs_->setCurrentIndex(0);
}

void HistoryWindow::refresh() {
  const HistorySource chosen = source();
  const std::string keyword = keyword_->text().trimmed().toStdString();
  const std::size_t figure = static_cast<std::size_t>(std::max(0, figure_->currentIndex()));
  // The change table compares the chosen figure: its titles follow it.
  if (const QString title = figure_->currentText(); !title.isEmpty()) {
    // The figure titles sit at fixed places from the end, 上次 third from last and 本次 second from
    // last, before 涨跌幅, with or without 省份.
    changes_->set_column_title(changes_->column_count() - 3, "上次" + title.toStdString());
    changes_->set_column_title(changes_->column_count() - 2, "本次" + title.toStdString());
  }
  HistoryRead read =
      call_keeping_window_live([&] { return read_history(history_, chosen, keyword, figure); });
  fill_records_table(*records_, chosen, read.entries);
  fill_change_table(*changes_, read.changes);
  // lines_ is kept as a member because draw_chart reads it rather than taking it as an argument.
  lines_ = trend_lines(read.entries, figure);
  draw_chart();
  if (!read.failure.empty()) {
    caption_->setText(QStringLiteral("无法读取关键词历史：") + QString::fromStdString(read.failure));
  } else {
    const QString about = keyword.empty() ? QStringLiteral("请输入关键词")
                                          : QStringLiteral("“%1”共 %2 条记录")
                                                .arg(QString::fromStdString(keyword))
                                                .arg(read.entries.size());
    caption_->setText(about + QStringLiteral("；") + change_caption(read.changes));
  }
}

void HistoryWindow::draw_chart() {
  auto* chart = new QChart;
  chart->setTitle(keyword_->text().trimmed() + QStringLiteral("：") + figure_->currentText());
  auto* days = new QDateTimeAxis;
  days->setFormat(QStringLiteral("yyyy-MM-dd"));
  days->setTitleText(QStringLiteral("采集日期"));
  auto* values = new QValueAxis;
  values->setLabelFormat(QStringLiteral("%g"));
  values->setTitleText(figure_->currentText());
  chart->addAxis(days, Qt::AlignBottom);
  chart->addAxis(values, Qt::AlignLeft);
  // The bounds start at the first point seen, which any marks, so no starting value has to be a
  // sentinel.
  qint64 first = 0, last = 0;
  double low = 0, high = 0;
  bool any = false;
  for (const TrendLine& line : lines_) {
    auto* series = new QLineSeries;
    // A line without an item is named after the keyword as typed.
    series->setName(QString::fromStdString(line.item.empty() ? keyword_->text().toStdString() : line.item));
    series->setPointsVisible(true);
    for (const TrendPoint& point : line.points) {
      const qint64 x = day_msecs(point.day);
      series->append(static_cast<qreal>(x), point.value);
      first = any ? std::min(first, x) : x;
      last = any ? std::max(last, x) : x;
      low = any ? std::min(low, point.value) : point.value;
      high = any ? std::max(high, point.value) : point.value;
      any = true;
    }
    chart->addSeries(series);
    series->attachAxis(days);
    series->attachAxis(values);
  }
  if (any) {
    // A single day or value still gets a span to draw in; a tick a day while the days are few.
    const qint64 day = 24LL * 3600 * 1000;
    // Example: all points on one day widen the axis by a day on each side, a two-day span, so the
    // tick count below is 2 + 1 = 3.
    if (first == last) first -= day, last += day;
    days->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
    // The tick count is the whole days in the span plus one, held between 2 and 8: a 30-day span
    // still gets 8 ticks.
    days->setTickCount(static_cast<int>(std::clamp<qint64>((last - first) / day + 1, 2, 8)));
    // Flat values get a margin of 5% of their size, at least 1: a value of 0 spans -1 to 1 and a
    // value of 200 spans 190 to 210, before applyNiceNumbers rounds the range.
    const double margin = high > low ? (high - low) * 0.05 : std::max(1.0, std::abs(high) * 0.05);
    values->setRange(low - margin, high + margin);
    values->applyNiceNumbers();
  }
  chart->legend()->setVisible(lines_.size() > 1);
  // setChart gives up the previous chart without deleting it, so the old chart is deleted here
  // after the swap.
  QChart* old = chart_->chart();
  chart_->setChart(chart);
  delete old;
}

bool HistoryWindow::save_picture(const QString& path) {
  // Grabs the chart view as it is drawn now, at its current size, without the controls or caption.
  return chart_->grab().save(path, "PNG");
}

void HistoryWindow::export_table(ResultTable& table) {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  std::optional<QString> path =
      Dialogs::save_file(this, desktop, QString::fromStdString(table.name()) + QStringLiteral(".xls"));
  if (!path) return;
  // The export writes a snapshot taken from the table, not the live table.
  const Result<void, ExportFailure> written = write_export(path->toStdString(), take_snapshot(table));
  // Success and failure are both reported in a message box, and a failure names its reason.
  Dialogs::message(this, written ? QStringLiteral("导出成功")
                                 : QStringLiteral("导出失败：") +
                                       QString::fromStdString(export_failure_text(written.fault())));
}

}  // namespace yanzhou
