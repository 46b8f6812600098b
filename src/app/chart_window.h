#pragma once
// A window of charts beside a result table, following it live: the provinces of the selected keyword
// (地域透视), the placement and device split of the selected keyword (关键词批量查询), the orders by
// status (订单系统计算), and popularity against 竞争度 of every market word (市场行情), where a click on a
// point selects its row. The chart redraws a moment after the table changes; it can be saved as PNG.

#include <QDialog>
#include <QTimer>

#include <optional>
#include <vector>

#include "tables/chart_data.h"

class QComboBox;
class QLabel;
class QChartView;
class QScatterSeries;

namespace yanzhou {

class ResultTableView;

enum class ChartKind { market, area, network, orders };
// The chart a table has, if any.
std::optional<ChartKind> chart_kind_of(const std::string& table);

class ChartWindow : public QDialog {
 public:
  ChartWindow(ResultTableView* view, ChartKind kind, QWidget* parent);

  // At most this many points of the market chart (an even sample of a bigger table).
  static constexpr std::size_t kMaxPoints = 20000;

  // Redraws now (a change of the table does it a moment later).
  void refresh();
  // Saves what the window shows as PNG; false when it could not be written.
  bool save_picture(const QString& path);

 private:
  void refresh_market();
  void refresh_area();
  void refresh_network();
  void refresh_orders();
  void select_point(const QPointF& point);

  ResultTableView* view_;
  ChartKind kind_;
  QComboBox* figure_ = nullptr;  // the figure shown, where there is a choice
  QLabel* caption_ = nullptr;
  std::vector<QChartView*> charts_;
  std::vector<ChartPoint> points_;  // the market points shown, for a click to find its row
  QTimer later_;
};

}  // namespace yanzhou
