/*
 * Shows a result table as charts in a dialog, chosen by chart_kind_of from the table's name. The
 * market table gets one scatter of 搜索人气 against 竞争度, the area table one lying bar chart of a
 * figure by province, the keyword query table two bar charts (placement and device), and the
 * orders table two charts of counts and amounts by status. refresh dispatches on the kind and
 * rebuilds each chart from the table. Model and selection changes start a 300 ms single-shot timer
 * so a burst of changes gives one refresh. Clicking a market point selects its row.
 */
#include "app/chart_window.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPushButton>
#include <QScatterSeries>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/dialogs.h"
#include "app/result_table_view.h"
#include "jobs/controls/area_page.h"
#include "jobs/controls/keyword_query_page.h"
#include "jobs/controls/market_page.h"
#include "jobs/controls/order_page.h"
#include "offline/order_statistics.h"
#include "tables/columns/area.h"
#include "tables/columns/keyword_query.h"

namespace yanzhou {
namespace {

QString q(const std::string& text) {
  return QString::fromStdString(text);
}

// A bar chart of `bars` under `title`, its value axis from 0 (or below, for negative figures). Lying bars
// (for many long labels, such as provinces) read from the top down: the first bar stands at the top.
void show_bars(QChartView* view, const QString& title, const QString& set_name,
               const std::vector<ChartBar>& bars, bool lying = false) {
  auto* chart = new QChart;
  chart->setTitle(title);
  chart->legend()->hide();
  auto* set = new QBarSet(set_name);
  QStringList labels;
  // Both limits start at 0, so the value axis always includes 0 and only negative figures pull it
  // below.
  double low = 0, high = 0;
  for (const ChartBar& bar : bars) {
    *set << bar.value;
    labels << q(bar.label);
    low = std::min(low, bar.value);
    high = std::max(high, bar.value);
  }
  QAbstractBarSeries* series = nullptr;
  if (lying) {
    // The set has not been appended to a series yet, so it is rebuilt in reverse order and the
    // first one deleted. Labels and values are reversed together so each bar keeps its label.
    std::reverse(labels.begin(), labels.end());  // a lying chart counts its categories from the bottom
    auto* reversed = new QBarSet(set_name);
    for (qsizetype i = set->count() - 1; i >= 0; --i) *reversed << set->at(i);
    delete set;
    set = reversed;
    series = new QHorizontalBarSeries;
  } else {
    series = new QBarSeries;
  }
  series->append(set);
  chart->addSeries(series);
  auto* categories = new QBarCategoryAxis;
  categories->append(labels);
  categories->setTruncateLabels(false);  // a province or a group name is short: show it whole
  if (lying) {                           // a label per bar: small enough for the 34 provinces to show whole
    QFont font = categories->labelsFont();
    font.setPixelSize(9);
    categories->setLabelsFont(font);
  }
  chart->addAxis(categories, lying ? Qt::AlignLeft : Qt::AlignBottom);
  series->attachAxis(categories);
  auto* values = new QValueAxis;
  // The top sits 5% above the highest value, so bars of 4 and 10 give a range of 0 to 10.5. When
  // nothing exceeds low (no bars, or all zero), the range is low to low + 1, for example 0 to 1.
  values->setRange(low, high > low ? high * 1.05 : low + 1);
  chart->addAxis(values, lying ? Qt::AlignBottom : Qt::AlignLeft);
  series->attachAxis(values);
  // QChartView::setChart releases the previous chart instead of deleting it, so it is deleted
  // here, together with its series and axes, after the new one is shown.
  QChart* old = view->chart();
  view->setChart(chart);
  delete old;
}

// The figures a chart can show: their titles and columns (within the row, or within a group).
struct Figure {
  const char* title;
  int column;
};
// The entries follow the order of the figure combo box, and refresh picks one by the combo's
// current index, so this list and the items must stay in the same order.
constexpr std::array<Figure, 5> kAreaFigures{{{"展现指数", columns::area::kImpressions},
                                              {"点击指数", columns::area::kClicks},
                                              {"点击率", columns::area::kClickRate},
                                              {"点击转化率", columns::area::kConversion},
                                              {"市场均价", columns::area::kAveragePrice}}};
// As with the area figures, the index in this list is the combo box index.
constexpr std::array<Figure, 7> kNetworkFigures{{{"展现占比", columns::keyword_query::kShare},
                                                 {"展现指数", columns::keyword_query::kImpressions},
                                                 {"点击指数", columns::keyword_query::kClicks},
                                                 {"点击率", columns::keyword_query::kClickRate},
                                                 {"点击转化率", columns::keyword_query::kConversion},
                                                 {"市场均价", columns::keyword_query::kAveragePrice},
                                                 {"竞争度", columns::keyword_query::kCompetition}}};

// The row a chart shows: the selected one, else the first (nothing for an empty table), with its keyword
// (the cell at `keyword_column`).
struct ChosenRow {
  RowId row = 0;
  std::string keyword;
};
// Reads under the table's lock. A current row out of range, such as -1 for none, falls back to row
// 0. The result carries the row's id, which is mapped back to a position through row_of when
// needed.
std::optional<ChosenRow> chosen_row(ResultTable& table, int keyword_column) {
  auto locked = table.lock();
  if (locked.row_count() == 0) return std::nullopt;
  const int current = locked.current_row();
  const int at = current >= 0 && current < locked.row_count() ? current : 0;
  return ChosenRow{locked.row_id(at), std::string(locked.rows()[static_cast<std::size_t>(at)].cells.get(
                                          static_cast<std::size_t>(keyword_column)))};
}

}  // namespace

// Any table other than these four has no chart kind.
std::optional<ChartKind> chart_kind_of(const std::string& table) {
  if (table == controls::market::kTable.name()) return ChartKind::market;
  if (table == controls::area::kTable.name()) return ChartKind::area;
  if (table == controls::keyword_query::kTable.name()) return ChartKind::network;
  if (table == controls::orders::kTable.name()) return ChartKind::orders;
  return std::nullopt;
}

ChartWindow::ChartWindow(ResultTableView* view, ChartKind kind, QWidget* parent)
    : QDialog(parent), view_(view), kind_(kind) {
  setObjectName("图表" + q(view->table().name()));
  setWindowTitle("图表 - " + q(view->table().name()));
  resize(900, 800);
  auto* layout = new QVBoxLayout(this);
  auto* controls = new QHBoxLayout;
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("图表说明"));
  controls->addWidget(caption_, 1);
  // Only the area and network charts offer a choice of figure. Changing it refreshes at once,
  // without the timer.
  if (kind == ChartKind::area || kind == ChartKind::network) {
    figure_ = new QComboBox(this);
    figure_->setObjectName(QStringLiteral("图表数据"));
    if (kind == ChartKind::area) {
      for (const Figure& figure : kAreaFigures) figure_->addItem(QString::fromUtf8(figure.title));
    } else {
      for (const Figure& figure : kNetworkFigures) figure_->addItem(QString::fromUtf8(figure.title));
    }
    connect(figure_, &QComboBox::currentIndexChanged, this, &ChartWindow::refresh);
    controls->addWidget(figure_);
  }
  auto* save = new QPushButton(QStringLiteral("保存为图片"), this);
  save->setObjectName(QStringLiteral("图表保存"));
  // A cancelled file dialog does nothing. Otherwise a message reports whether the picture was
  // written.
  connect(save, &QPushButton::clicked, this, [this] {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (std::optional<QString> path = Dialogs::save_picture(this, pictures))
      Dialogs::message(this, save_picture(*path) ? QStringLiteral("保存成功") : QStringLiteral("保存失败"));
  });
  controls->addWidget(save);
  layout->addLayout(controls);
  auto* charts = new QHBoxLayout;
  // Market and area use one chart view. Network and orders use two, charts_[0] and charts_[1].
  const int chart_count = kind == ChartKind::area || kind == ChartKind::market ? 1 : 2;
  for (int i = 0; i < chart_count; ++i) {
    auto* chart = new QChartView(this);
    chart->setObjectName(QStringLiteral("图表%1").arg(i + 1));
    chart->setRenderHint(QPainter::Antialiasing);
    charts->addWidget(chart);
    charts_.push_back(chart);
  }
  layout->addLayout(charts, 1);

  // The table's changes arrive a few times a second at most; the chart follows a moment later.
  later_.setSingleShot(true);
  later_.setInterval(300);
  connect(&later_, &QTimer::timeout, this, &ChartWindow::refresh);
  ResultTableModel* model = view->resultModel();
  // The timer is started only when it is idle, so it fires 300 ms after the first change of a
  // burst, not after the last. A steady stream of changes still refreshes about three times a
  // second.
  auto soon = [this] {
    if (!later_.isActive()) later_.start();
  };
  connect(model, &QAbstractItemModel::modelReset, this, soon);
  connect(model, &QAbstractItemModel::rowsInserted, this, soon);
  connect(model, &QAbstractItemModel::rowsRemoved, this, soon);
  connect(model, &QAbstractItemModel::dataChanged, this, soon);
  connect(model, &ResultTableModel::selectionChanged, this, soon);
  connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, soon);
  // The first drawing happens at once, without waiting for a change.
  refresh();
}

void ChartWindow::refresh() {
  switch (kind_) {
    case ChartKind::market:
      return refresh_market();
    case ChartKind::area:
      return refresh_area();
    case ChartKind::network:
      return refresh_network();
    case ChartKind::orders:
      return refresh_orders();
  }
}

// Redraws first so the picture shows the table as it is now, then grabs the whole dialog, controls
// included. It returns false when the PNG can't be written.
bool ChartWindow::save_picture(const QString& path) {
  refresh();
  return grab().save(path, "PNG");
}

void ChartWindow::refresh_market() {
  std::size_t with_figures = 0;
  // with_figures receives the number of rows that have figures. points_ holds at most kMaxPoints
  // of them, so it may be a sample.
  points_ = market_points(view_->table(), kMaxPoints, &with_figures);
  auto* chart = new QChart;
  chart->setTitle(QStringLiteral("搜索人气与竞争度"));
  chart->legend()->hide();
  auto* series = new QScatterSeries;
  series->setMarkerSize(7);
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(points_.size()));
  // The maxima start at 1, so an empty or all-zero table still gives axes from 0 to 1.05.
  double max_x = 1, max_y = 1;
  for (const ChartPoint& point : points_) {
    points << QPointF(point.x, point.y);
    max_x = std::max(max_x, point.x);
    max_y = std::max(max_y, point.y);
  }
  series->replace(points);
  chart->addSeries(series);
  auto* x = new QValueAxis;
  x->setTitleText(QStringLiteral("搜索人气"));
  x->setRange(0, max_x * 1.05);
  auto* y = new QValueAxis;
  y->setTitleText(QStringLiteral("竞争度"));
  y->setRange(0, max_y * 1.05);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
  // Each refresh makes a new series and connects it. The old series goes with the old chart
  // deleted below.
  connect(series, &QScatterSeries::clicked, this, &ChartWindow::select_point);
  QChart* old = charts_[0]->chart();
  charts_[0]->setChart(chart);
  delete old;
  // The caption mentions sampling only when fewer points are shown than there are rows with
  // figures.
  caption_->setText(points_.size() < with_figures
                        ? QStringLiteral("显示 %1 / %2 个词（均匀抽样）；点击一个点选中它的行")
                              .arg(points_.size())
                              .arg(with_figures)
                        : QStringLiteral("%1 个词；点击一个点选中它的行").arg(with_figures));
}

void ChartWindow::select_point(const QPointF& clicked) {
  // The shown point nearest the click, in the chart's own scale of each axis.
  const QRectF area = charts_[0]->chart()->plotArea();
  const QPointF at = charts_[0]->chart()->mapToPosition(clicked);
  const ChartPoint* nearest = nullptr;
  double best = 0;
  for (const ChartPoint& point : points_) {
    const QPointF there = charts_[0]->chart()->mapToPosition(QPointF(point.x, point.y));
    const double distance = std::hypot(there.x() - at.x(), there.y() - at.y());
    // On equal distances the earlier point in points_ is kept.
    if (!nearest || distance < best) nearest = &point, best = distance;
  }
  // Returns when no point is shown or the plot area has no valid size.
  if (!nearest || !area.isValid()) return;
  auto locked = view_->table().lock();
  const int row = locked.row_of(nearest->row);
  if (row >= 0) locked.select_row(row);  // the row may have gone since the chart was drawn
}

void ChartWindow::refresh_area() {
  const std::optional<ChosenRow> row = chosen_row(view_->table(), columns::area::kKeyword);
  const std::string keyword = row ? row->keyword : std::string();
  // A combo index of -1 (no item chosen) is taken as the first figure.
  const Figure& figure = kAreaFigures[static_cast<std::size_t>(std::max(0, figure_->currentIndex()))];
  // An empty table gives an empty keyword, and the caption then says the table has no data yet.
  const std::vector<ChartBar> bars = area_bars(view_->table(), keyword, figure.column);
  show_bars(charts_[0], q(keyword) + " · " + QString::fromUtf8(figure.title), QString::fromUtf8(figure.title),
            bars, true);
  caption_->setText(keyword.empty() ? QStringLiteral("表格还没有数据")
                                    : QStringLiteral("%1 个省份，选中一行换关键词").arg(bars.size()));
}

void ChartWindow::refresh_network() {
  const std::optional<ChosenRow> row = chosen_row(view_->table(), columns::keyword_query::kKeyword);
  const std::string keyword = row ? row->keyword : std::string();
  const Figure& figure = kNetworkFigures[static_cast<std::size_t>(std::max(0, figure_->currentIndex()))];
  // Without a row, an empty split draws both charts with no bars on a 0 to 1 axis.
  const NetworkSplit split = row ? network_split(view_->table(), row->row, figure.column) : NetworkSplit{};
  const QString title = QString::fromUtf8(figure.title);
  show_bars(charts_[0], q(keyword) + " · 站内 / 站外 · " + title, title, split.placements);
  show_bars(charts_[1], q(keyword) + " · PC / 无线 · " + title, title, split.devices);
  caption_->setText(keyword.empty() ? QStringLiteral("表格还没有数据") : QStringLiteral("选中一行换关键词"));
}

void ChartWindow::refresh_orders() {
  // The totals are indexed in the order of kOrderStatuses, so entry s of counts and amounts gives
  // the bar for status s.
  const StatusTotals totals = status_totals(view_->table(), kOrderStatuses);
  std::vector<ChartBar> counts, amounts;
  for (std::size_t s = 0; s < kOrderStatuses.size(); ++s) {
    counts.push_back({std::string(kOrderStatuses[s]), static_cast<double>(totals.counts[s])});
    amounts.push_back({std::string(kOrderStatuses[s]), totals.amounts[s]});
  }
  show_bars(charts_[0], QStringLiteral("各状态订单笔数"), QStringLiteral("笔数"), counts);
  show_bars(charts_[1], QStringLiteral("各状态实际支付金额"), QStringLiteral("金额"), amounts);
  // The order charts carry their meaning in their titles, so the caption is cleared.
  caption_->setText(QString());
}

}  // namespace yanzhou
